#pragma once

#include "editor/ZRTEditorBase.h"
#include "editor/ZRTMainView.h"

#include <memory>

/** The product's editor: the main view at the design size of 746 x 431, scaled as a whole to
    the editor's size. Message thread only. */
class PellixAudioProcessorEditor : public ZRTEditorBase
{
public:
    static constexpr int DESIGN_WIDTH = 746;
    static constexpr int DESIGN_HEIGHT = 431;

    PellixAudioProcessorEditor (juce::AudioProcessor& audioProcessor, ZRTProcessorInterface* processorInterface);
    ~PellixAudioProcessorEditor() override;

    ZRTMainView* getMainView() const noexcept { return mMainView.get(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::unique_ptr<ZRTMainView> mMainView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PellixAudioProcessorEditor)
};
