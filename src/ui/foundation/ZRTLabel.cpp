/*
 * Draws the label's own text and styles its inline editor. While the label is not editing, paint
 * draws the text that a TextDecorator parent may change, with accidentals in the note face and a
 * hover dim. While it is editing, paint draws nothing and resized restyles the editor. The nested
 * look-and-feel fills the editor as a dark pill with a cached inner shadow.
 */
#include "ui/foundation/ZRTLabel.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTGraphicHelpers.h"

namespace Colors = ZRTInterfaceDefines::Colors;

namespace
{
constexpr ZRTNewShadowsMode editorShadowMode = 16;
} // namespace

ZRTLabel::ZRTLabelLookAndFeel::ZRTLabelLookAndFeel (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface)
{
    // A transparent highlight and an unchanged highlighted-text colour leave selected text looking
    // like unselected text.
    setColour (juce::TextEditor::textColourId, Colors::MONO_400);
    setColour (juce::TextEditor::highlightColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::highlightedTextColourId, Colors::MONO_400);
}

void ZRTLabel::ZRTLabelLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                                              juce::TextEditor&)
{
    g.setColour (Colors::MONO_800);
    // The mode is set on every fill, before the shadow is rendered.
    editorShadow.setShadowMode (editorShadowMode);

    // The cache holds the shadow of one size; drawing it stretched onto a field of another size
    // would smear the shadow's edges.
    const auto& cache = editorShadow.cachedImage;

    // A size change clears the rendered flag, so the shadow is rendered again at the new size
    // instead of reused from the cache.
    if (cache.isValid() && (cache.getWidth() != width || cache.getHeight() != height))
        editorShadow.isRendered = false;

    juce::Path pill;
    // A corner radius of half the height rounds the ends into semicircles; a 24-pixel field gets
    // 12-pixel corners.
    pill.addRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 0.5f * (float) height);
    g.fillPath (pill);
    // Rendered after the fill, so the shadow lies on top of the dark pill.
    editorShadow.renderForPath (g, { 0, 0, width, height }, pill);
}

juce::CaretComponent* ZRTLabel::ZRTLabelLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    // The caller owns the returned caret.
    auto* caret = new juce::CaretComponent (keyFocusOwner);
    caret->setColour (juce::CaretComponent::caretColourId, Colors::MONO_200);
    return caret;
}

ZRTLabel::ZRTLabel (ZRTProcessorInterface* processorInterface)
    : juce::Label ({}, {}),
      ZRTProcessorAccess (processorInterface),
      textColour (Colors::MONO_400),
      labelLookAndFeel (processorInterface)
{
    // Buffering caches the drawn text as an image, so repaints reuse it until the label changes.
    setBufferedToImage (true);
    setFont (ZRTInterfaceDefines::Fonts::INTERTEXT_SM);
    setJustificationType (juce::Justification::centred);
    setLookAndFeel (&labelLookAndFeel);
}

ZRTLabel::~ZRTLabel()
{
    // Detaches the look-and-feel while the member it points to still exists, since members are
    // destroyed only after this body runs.
    setLookAndFeel (nullptr);
}

juce::Colour ZRTLabel::getTextColourForHover (bool mouseIsOver) const
{
    // isEnabled also returns false when any ancestor is disabled, so a disabled parent stops the
    // dimming.
    if (mouseIsOver && dimOnHover && isEnabled())
        return textColour.darker (0.4f);

    return textColour;
}

juce::String ZRTLabel::getDisplayedText() const
{
    const auto text = getText (false);

    // Only the direct parent is asked; a decorator further up the hierarchy is not found.
    if (const auto* decorator = dynamic_cast<const TextDecorator*> (getParentComponent()))
        return decorator->decorateLabelText (text);

    return text;
}

void ZRTLabel::paint (juce::Graphics& g)
{
    // While editing, the editor shows the text, so drawing it here would show it twice.
    if (getCurrentTextEditor() != nullptr)
        return;

    auto text = ZRTGraphicHelpers::escapeMusicalNotes (getDisplayedText(), getFont(),
                                                       getTextColourForHover (isMouseOver (false)));
    text.setJustification (getJustificationType());
    // No wrapping keeps the text on one line, however narrow the label is.
    text.setWordWrap (juce::AttributedString::none);
    text.draw (g, getLocalBounds().toFloat());
}

void ZRTLabel::resized()
{
    auto* textEditor = getCurrentTextEditor();

    if (textEditor == nullptr)
        return;

    // Reapplied on each resize; the editing text is MONO_000, lighter than the look-and-feel's
    // MONO_400 default.
    textEditor->setColour (juce::TextEditor::textColourId, Colors::MONO_000);
    textEditor->setColour (juce::TextEditor::highlightColourId, juce::Colours::transparentBlack);
    textEditor->setColour (juce::TextEditor::highlightedTextColourId, Colors::MONO_000);
    textEditor->setFont (getFont());
    // setFont covers only text typed from now on; applyFontToAllText restyles the text already in
    // the editor.
    textEditor->applyFontToAllText (getFont());
    textEditor->setIndents (0, 0);
    textEditor->setBounds (getLocalBounds());
    textEditor->setPopupMenuEnabled (false);
}
