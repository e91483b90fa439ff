#pragma once

#include "editor/ZRTEditorBase.h"
#include "editor/ZRTMainView.h"

#include <memory>

class ZRTPellixView;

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
    /** The product view shown as the main view's content. */
    ZRTPellixView* getProductView() const noexcept;

    /** The product view as the editor shows it: node 3, meters and controls bound. */
    static std::unique_ptr<ZRTPellixView> buildProductView (ZRTProcessorInterface* processorInterface);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::unique_ptr<ZRTMainView> mMainView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PellixAudioProcessorEditor)
};
