#pragma once

#include "core/ZRTStringHelpers.h"
#include "ui/foundation/ZRTLabel.h"
#include "ui/foundation/ZRTValueTreeControlBase.h"

/** A label that shows one property of a value tree as text and writes typed text back to it,
    in a chosen letter case. Knob containers build one and keep it hidden.

    Message thread only. */
class ZRTPropertyLabel : public ZRTLabel,
                         public ZRTValueTreeControlBase
{
public:
    explicit ZRTPropertyLabel (ZRTProcessorInterface* processorInterface);
    ~ZRTPropertyLabel() override;

    void setTextCase (ZRTTextCase textCase) { mTextCase = textCase; }
    ZRTTextCase getTextCase() const noexcept { return mTextCase; }

    // juce::Label
    void textWasChanged() override;
    void editorShown (juce::TextEditor* editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

    // ZRTValueTreeControlBase
    void updateFromValueTree (const juce::Identifier& property) override;

private:
    ZRTTextCase mTextCase = ZRTTextCase::Unchanged;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTPropertyLabel)
};
