// The toolkit label: its defaults, hover dimming, decoration by its parent, single-line text,
// and the pill-shaped editor with its inner shadow.
#include "support/CoreServicesHarness.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupportFolder.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTLabel.h"

namespace pellix::test
{
namespace
{
namespace Colors = ZRTInterfaceDefines::Colors;

/** A parent that shows its label's text in brackets, as a dropdown with a locked value does. */
struct BracketingParent : juce::Component, ZRTLabel::TextDecorator
{
    // Wraps any text in brackets; the label looks for this interface on its parent when it builds
    // its displayed text.
    juce::String decorateLabelText (const juce::String& text) const override { return "[" + text + "]"; }
};

struct Label : ::testing::Test
{
    TemporarySupportFolder folder;
    // The label holds a pointer to the harness, so the harness is declared first: it is built
    // before the label and destroyed after it.
    CoreServicesHarness harness { CoreServicesHarness::Options { false, false } };
    ZRTLabel label { &harness };
};

/** Width of the columns that hold drawn pixels. */
int inkWidth (const juce::Image& image)
{
    // Starting left at the width and right at -1 makes an image with no ink give right < left, and
    // so a width of 0.
    int left = image.getWidth(), right = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
            }
    // Ink in columns 3 to 7 gives a width of 5.
    return right < left ? 0 : right - left + 1;
}
} // namespace

TEST_F (Label, DefaultsAndItsOwnLookAndFeel)
{
    EXPECT_EQ (label.getProcessorInterface(), &harness);
    EXPECT_EQ (label.getTextColour(), Colors::MONO_400);
    EXPECT_FALSE (label.isDimmingOnHover());
    EXPECT_EQ (label.getJustificationType().getFlags(), juce::Justification::centred);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), ZRTInterfaceDefines::Fonts::INTERTEXT_SM->getHeight());
    // The label draws through a cached image rather than straight to the screen.
    EXPECT_NE (label.getCachedComponentImage(), nullptr) << "buffered to an image";
    // The label installs its own look-and-feel on itself and hands that same object out.
    EXPECT_EQ (&label.getLookAndFeel(), &label.getLabelLookAndFeel());

    auto& lookAndFeel = label.getLabelLookAndFeel();
    EXPECT_EQ (lookAndFeel.getProcessorInterface(), &harness);
    EXPECT_EQ (lookAndFeel.findColour (juce::TextEditor::textColourId), Colors::MONO_400);
    EXPECT_EQ (lookAndFeel.findColour (juce::TextEditor::highlightColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (lookAndFeel.findColour (juce::TextEditor::highlightedTextColourId), Colors::MONO_400);
}

TEST_F (Label, HoverDimsOnlyWhenAskedAndNotWhileDisabled)
{
    const auto white = juce::Colours::white;
    // The grey that white text is expected to dim to while hovered.
    const juce::Colour dimmed { (juce::uint8) 182, (juce::uint8) 182, (juce::uint8) 182 };
    label.setTextColour (white);

    juce::Component parent;
    // A parent is needed to check that a disabled parent also stops the dimming.
    parent.addAndMakeVisible (label);

    struct Case
    {
        const char* name;
        bool dimOnHover, hovered, labelEnabled, parentEnabled;
        juce::Colour expected;
    };
    // Only the case that is hovered, has dimming on, and has label and parent both enabled dims;
    // any one of these turned off keeps the text white.
    const Case cases[] = {
        { "not hovered", true, false, true, true, white },
        { "hovered", true, true, true, true, dimmed },
        { "hovered, dimming off", false, true, true, true, white },
        { "hovered, label disabled", true, true, false, true, white },
        { "hovered, parent disabled", true, true, true, false, white },
    };

    // The same label and parent run through every case, but each case sets all three flags, so no
    // state carries over.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        label.setDimOnHover (c.dimOnHover);
        label.setEnabled (c.labelEnabled);
        parent.setEnabled (c.parentEnabled);
        EXPECT_EQ (label.getTextColourForHover (c.hovered), c.expected);
    }
}

TEST_F (Label, DrawsItsTextOnOneLineInItsOwnColour)
{
    label.setTextColour (Colors::MONO_000);
    // The text includes a character outside ASCII, so drawing it must not fail on such characters.
    label.setText ("C" + juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xaf")) + " minor", juce::dontSendNotification);
    label.setBounds (0, 0, 80, 20);
    const auto image = renderComponent (label);
    saveSnapshotIfRequested (image, "label");
    EXPECT_FALSE (isFullyTransparent (image));
    // The top-left corner stays empty: the label fills no background.
    EXPECT_TRUE (pixelNear (image, 0, 0, juce::Colours::transparentBlack, 0)) << "no background";

    // Wider than the label: clipped, never wrapped onto more lines.
    label.setText ("A text that is far wider than the label it is in", juce::dontSendNotification);
    label.setBounds (0, 0, 40, 20);
    const auto tooWide = renderComponent (label);
    // In a 40 x 20 label the top three rows and the bottom three both stay empty, so the long text
    // stays on one line in the middle instead of wrapping.
    EXPECT_TRUE (isFullyTransparent (tooWide.getClippedImage ({ 0, 0, 40, 3 })));
    EXPECT_TRUE (isFullyTransparent (tooWide.getClippedImage ({ 0, 17, 40, 3 })));
}

TEST_F (Label, OnlyADecoratingParentAddsBrackets)
{
    label.setText ("Sine", juce::dontSendNotification);
    EXPECT_EQ (label.getDisplayedText(), "Sine");

    juce::Component plainParent;
    // A plain parent has no decorator, so the text is shown unchanged.
    plainParent.addChildComponent (label);
    EXPECT_EQ (label.getDisplayedText(), "Sine");

    BracketingParent dropdown;
    // Adding the label here takes it out of the plain parent; the displayed text follows whichever
    // parent it has now.
    dropdown.addChildComponent (label);
    EXPECT_EQ (label.getDisplayedText(), "[Sine]");

    // The brackets show in what is drawn: the decorated text is wider.
    label.setBounds (0, 0, 120, 20);
    // paint is called directly, so the drawing shows the bracketed text the label displays under
    // the dropdown.
    const auto bracketed = inkWidth (renderDrawing (120, 20, [&] (juce::Graphics& g) { label.paint (g); }));
    // Moving the label back under the plain parent drops the brackets for the second drawing.
    plainParent.addChildComponent (label);
    const auto plain = inkWidth (renderDrawing (120, 20, [&] (juce::Graphics& g) { label.paint (g); }));
    EXPECT_GT (bracketed, plain);
}

TEST_F (Label, WhileEditingTheLabelDrawsNothingAndTheEditorIsADarkPill)
{
    label.setText ("Chorus", juce::dontSendNotification);
    label.setBounds (0, 0, 80, 20);
    // Opening the editor creates it as a child covering the label.
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);

    // While the editor is open the label paints nothing, so its text is not drawn twice under the
    // editor.
    EXPECT_TRUE (isFullyTransparent (renderDrawing (80, 20, [&] (juce::Graphics& g) { label.paint (g); })));

    // Restyled when shown: light text, no selection tint, the label's font, no indents, whole label, no menu.
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), Colors::MONO_000);
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightedTextColourId), Colors::MONO_000);
    // The editor covers the whole 80 x 20 label with no indents, so its text starts where the
    // label's did.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 80, 20));
    EXPECT_EQ (editor->getLeftIndent(), 0);
    EXPECT_EQ (editor->getTopIndent(), 0);
    EXPECT_FALSE (editor->isPopupMenuEnabled());
    EXPECT_FLOAT_EQ (editor->getFont().getHeight(), label.getFont().getHeight());

    const auto image = renderComponent (*editor);
    saveSnapshotIfRequested (image, "label-editor");
    // Both left corners are empty, so the ends of the 20-pixel-tall editor are rounded.
    EXPECT_TRUE (pixelNear (image, 0, 0, juce::Colours::transparentBlack, 0)) << "corner size 10: rounded ends";
    EXPECT_TRUE (pixelNear (image, 0, 19, juce::Colours::transparentBlack, 0));
    // Inside the pill the dark fill shows, darkened at its edges by the inner shadow.
    const auto centre = image.getPixelAt (70, 10); // right of the left-aligned text
    EXPECT_EQ (centre.getAlpha(), 255);
    // The fill is opaque and no brighter than MONO_700, since the inner shadow can only darken it.
    EXPECT_LE (centre.getBrightness(), Colors::MONO_700.getBrightness());

    // The caller owns the caret the look creates, so the unique_ptr deletes it.
    std::unique_ptr<juce::CaretComponent> caret (label.getLabelLookAndFeel().createCaretComponent (editor));
    EXPECT_EQ (caret->findColour (juce::CaretComponent::caretColourId), Colors::MONO_200);

    // With true the editor's contents are thrown away, so the label goes back to drawing "Chorus".
    label.hideEditor (true);
    EXPECT_FALSE (isFullyTransparent (renderDrawing (80, 20, [&] (juce::Graphics& g) { label.paint (g); })));
}

TEST_F (Label, EditorShadowIsRenderedAgainWhenTheEditorSizeChanges)
{
    auto& lookAndFeel = label.getLabelLookAndFeel();
    juce::TextEditor editor;

    const auto fill = [&] (int width, int height) {
        return renderDrawing (width, height, [&] (juce::Graphics& g) { lookAndFeel.fillTextEditorBackground (g, width, height, editor); });
    };

    const auto small = fill (60, 20);
    // The shadow is rendered into a cached image the size of the editor.
    ASSERT_TRUE (lookAndFeel.editorShadow.cachedImage.isValid());
    EXPECT_EQ (lookAndFeel.editorShadow.cachedImage.getBounds(), juce::Rectangle<int> (0, 0, 60, 20));

    const auto large = fill (120, 24);
    // A new size renders the cache again at that size, instead of stretching the 60 x 20 image.
    EXPECT_EQ (lookAndFeel.editorShadow.cachedImage.getBounds(), juce::Rectangle<int> (0, 0, 120, 24));

    // The same size draws the same shadow as a fresh renderer does.
    ZRTLabel fresh { &harness };
    juce::TextEditor freshEditor;
    const auto expected = renderDrawing (120, 24, [&] (juce::Graphics& g) {
        fresh.getLabelLookAndFeel().fillTextEditorBackground (g, 120, 24, freshEditor);
    });
    // The left and right edges, the top rim and the centre must match exactly, with tolerance 0.
    for (const auto& point : { juce::Point<int> { 2, 12 }, juce::Point<int> { 60, 1 }, juce::Point<int> { 60, 12 }, juce::Point<int> { 117, 12 } })
        EXPECT_TRUE (pixelNear (large, point.x, point.y, expected.getPixelAt (point.x, point.y), 0)) << point.toString();
}
} // namespace pellix::test
