#pragma once

#include "core/ZRTProcessorAccess.h"
#include "ui/foundation/ZRTNewShadows.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The toolkit's one-line text label. It draws its text itself (note accidentals in the note
    face, optionally dimmed while hovered) and edits in a pill-shaped dark field with an inner
    shadow, drawn by its own look-and-feel.

    Message thread only. */
class ZRTLabel : public juce::Label,
                 public ZRTProcessorAccess
{
public:
    /** A parent that wants to change what its label shows (a dropdown showing a locked value in
        brackets) implements this. */
    class TextDecorator
    {
    public:
        virtual ~TextDecorator() = default;
        virtual juce::String decorateLabelText (const juce::String& text) const = 0;
    };

    /** Draws the label's text editor as a dark pill with an inner shadow, no outline, light caret. */
    class ZRTLabelLookAndFeel : public juce::LookAndFeel_V4,
                                public ZRTProcessorAccess
    {
    public:
        explicit ZRTLabelLookAndFeel (ZRTProcessorInterface* processorInterface);

        void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
        void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
        juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;

        /** The inner shadow of the editor field; rendered again whenever the field's size
            changes. */
        ZRTNewShadows editorShadow;
    };

    explicit ZRTLabel (ZRTProcessorInterface* processorInterface);
    ~ZRTLabel() override;

    void setTextColour (juce::Colour colour) { textColour = colour; }
    juce::Colour getTextColour() const noexcept { return textColour; }
    void setDimOnHover (bool shouldDim) { dimOnHover = shouldDim; }
    bool isDimmingOnHover() const noexcept { return dimOnHover; }

    /** The colour the text is drawn in while the mouse is over it or not: dimmed only while
        hovered, dimming is on, and neither the label nor an ancestor is disabled. */
    juce::Colour getTextColourForHover (bool mouseIsOver) const;

    /** The text as drawn: the stored text, decorated by a parent that is a TextDecorator. */
    juce::String getDisplayedText() const;

    ZRTLabelLookAndFeel& getLabelLookAndFeel() noexcept { return labelLookAndFeel; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Colour textColour;
    ZRTLabelLookAndFeel labelLookAndFeel;
    bool dimOnHover = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTLabel)
};
