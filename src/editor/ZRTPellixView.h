#pragma once

#include "editor/ZRTEffectMorphingLFODisplay.h"
#include "editor/ZRTEffectPanelBase.h"
#include "editor/ZRTPellixDisplay.h"
#include "editor/ZRTPellixFilterGraphic.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/ZRTDropdown.h"

#include <memory>

class ZRTPellixNode;
class ZRTParameter;

/** The product's editor page: the chorus controls over the backplate in three sections (the
    modulation column on the left, the chorus controls and the tap display in the middle, the
    voices and filter controls on the right), on the common effect frame.

    `connectToNode` binds every control of the page and of the frame to the chorus node and
    builds the three live displays; `verifyEnablementStates` greys out and shades the sections
    whose bypass is on and keeps the mode texts and the filter graphic in step. Message thread
    only. */
class ZRTPellixView : public ZRTEffectPanelBase
{
public:
    /** Where the page's own children sit, in design pixels of the 746 x 431 panel. Knob
        containers keep the size of their style and are placed by their top-left corner. */
    struct Layout
    {
        inline static const juce::Rectangle<int> tapDisplay { 196, 36, 457, 158 };
        inline static const juce::Rectangle<int> modBypassButton { 6, 30, 34, 34 };
        inline static const juce::Rectangle<int> lfoScope { 19, 67, 159, 77 };
        static constexpr juce::Point<int> rateKnob { 13, 314 };
        inline static const juce::Rectangle<int> syncButton { 61, 278, 74, 17 };
        static constexpr juce::Point<int> depthKnob { 27, 152 };
        static constexpr juce::Point<int> randomizeKnob { 96, 314 };
        inline static const juce::Rectangle<int> voiceCountDropdown { 654, 48, 81, 42 };
        inline static const juce::Rectangle<int> chorusModeButton { 654, 153, 81, 23 };
        static constexpr juce::Point<int> timeKnob { 300, 239 };
        static constexpr juce::Point<int> feedbackKnob { 423, 258 };
        static constexpr juce::Point<int> widthKnob { 211, 258 };
        inline static const juce::Rectangle<int> filterBypassButton { 546, 198, 34, 34 };
        inline static const juce::Rectangle<int> filterModeDropdown { 589, 204, 114, 22 };
        inline static const juce::Rectangle<int> filterGraphic { 559, 236, 168, 77 };
        static constexpr juce::Point<int> highPassKnob { 556, 314 };
        static constexpr juce::Point<int> lowPassKnob { 643, 314 };
        /** The shading over a bypassed section: lower corners rounded, upper corners square. */
        inline static const juce::Rectangle<int> modulationShade { 11, 59, 176, 331 };
        inline static const juce::Rectangle<int> filterShade { 550, 226, 186, 164 };
    };

    /** The panel type is not used (the frame always takes 0). */
    ZRTPellixView (ZRTProcessorInterface* processorInterface, ZRTEffectPanelType panelType);
    ~ZRTPellixView() override;

    void resetNode() override {}
    void connectToNode() override;
    juce::String getSubPresetGroupName() override;
    void verifyEnablementStates() override;

    void messageReceived (const ZRTMessage* message) override;

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;

    /** The chorus node bound by `connectToNode`, null before or when the graph has none. */
    ZRTPellixNode* getNode() const noexcept { return mNode; }

    ZRTPellixDisplay* getTapDisplay() const noexcept { return mTapDisplay.get(); }
    ZRTPellixFilterGraphic* getFilterGraphic() const noexcept { return mFilterGraphic.get(); }
    ZRTEffectMorphingLFODisplay* getLfoScope() const noexcept { return mLfoScope.get(); }
    ZRTButton& getModBypassButton() noexcept { return mModBypassButton; }
    ZRTButton& getSyncButton() noexcept { return mSyncButton; }
    ZRTButton& getChorusModeButton() noexcept { return mChorusModeButton; }
    ZRTButton& getFilterBypassButton() noexcept { return mFilterBypassButton; }
    ZRTDropdown& getVoiceCountDropdown() noexcept { return mVoiceCountDropdown; }
    ZRTDropdown& getFilterModeDropdown() noexcept { return mFilterModeDropdown; }
    ZRTKnobContainer& getRateKnob() noexcept { return mRateKnob; }
    ZRTKnobContainer& getDepthKnob() noexcept { return mDepthKnob; }
    ZRTKnobContainer& getRandomizeKnob() noexcept { return mRandomizeKnob; }
    ZRTKnobContainer& getTimeKnob() noexcept { return mTimeKnob; }
    ZRTKnobContainer& getWidthKnob() noexcept { return mWidthKnob; }
    ZRTKnobContainer& getFeedbackKnob() noexcept { return mFeedbackKnob; }
    ZRTKnobContainer& getHighPassKnob() noexcept { return mHighPassKnob; }
    ZRTKnobContainer& getLowPassKnob() noexcept { return mLowPassKnob; }

    /** The depth knob's tooltip, built from its three pieces. */
    static juce::String makeDepthTooltip();

private:
    void _configureControls();
    void _layOutDisplays();
    void _applyFilterModeToGraphic();
    /** The parameter bound to a node slot, null without a node or binding. */
    ZRTParameter* _getNodeParameter (int slot) const;
    /** Binds a container to the parameter of a node slot; nothing without a node. */
    void _bindKnob (ZRTKnobContainer& knob, int slot);

    ZRTPellixNode* mNode = nullptr;
    std::unique_ptr<ZRTPellixDisplay> mTapDisplay;
    std::unique_ptr<ZRTPellixFilterGraphic> mFilterGraphic;
    std::unique_ptr<ZRTEffectMorphingLFODisplay> mLfoScope;
    ZRTButton mModBypassButton;
    ZRTButton mSyncButton;
    ZRTKnobContainer mRateKnob;
    ZRTKnobContainer mDepthKnob;
    ZRTKnobContainer mRandomizeKnob;
    ZRTDropdown mVoiceCountDropdown;
    ZRTButton mChorusModeButton;
    ZRTKnobContainer mTimeKnob;
    ZRTKnobContainer mWidthKnob;
    ZRTKnobContainer mFeedbackKnob;
    ZRTButton mFilterBypassButton;
    ZRTDropdown mFilterModeDropdown;
    ZRTKnobContainer mHighPassKnob;
    ZRTKnobContainer mLowPassKnob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTPellixView)
};
