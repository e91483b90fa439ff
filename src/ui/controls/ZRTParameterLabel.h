#pragma once

#include "ui/foundation/ZRTLabel.h"
#include "ui/foundation/ZRTParameterControlBase.h"

/** The label under a knob: the parameter's name, its value text, or the value the parameter
    reaches under one modulation connection; the name and the value in square brackets while the
    parameter is locked for the session. A value typed into it goes through the parameter's own
    text conversion, as one host gesture.

    Message thread only. */
class ZRTParameterLabel : public ZRTLabel,
                          public ZRTParameterControlBase
{
public:
    enum DisplayValueType : int
    {
        name = 0,
        value = 1,
        modulationAmount = 2,
        depthRange = 3,
        randomAmount = 4
    };

    explicit ZRTParameterLabel (ZRTProcessorInterface* processorInterface);
    ~ZRTParameterLabel() override;

    /** Shows the text of `type` (see the enumeration); `modulator` serves the modulation amount
        only, `factor` the depth range, which nothing requests. Setting the text closes an open
        editor without applying what was typed. */
    void update (DisplayValueType type, int modulator, float factor);

    DisplayValueType getDisplayType() const noexcept { return mDisplayType; }

    /** Shown instead of the parameter's name when not empty. */
    void setNameOverride (const juce::String& nameOverride) { mNameOverride = nameOverride; }
    const juce::String& getNameOverride() const noexcept { return mNameOverride; }

    /** The text of a display type, without setting it. */
    juce::String textFor (DisplayValueType type, int modulator) const;

    // juce::Label
    void textWasChanged() override;
    void editorShown (juce::TextEditor* editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

    // ZRTParameterControlBase
    void updateParameterMapping() override;
    void updateFromParameter (float value, float mappedValue) override;
    void updateLockedParameterDisplay() override;

private:
    DisplayValueType mDisplayType = name;
    juce::String mNameOverride;

    bool isLocked() const;
    juce::String nameText() const;
    void applyTypedText (const juce::String& text);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTParameterLabel)
};
