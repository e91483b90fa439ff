#pragma once

#include "editor/ZRTEffectPanelBackplate.h"
#include "editor/ZRTEffectPanelMiniMeter.h"
#include "editor/ZRTFXGlobalOptionsConfig.h"
#include "ui/controls/ZRTKnobContainer.h"
#include "ui/controls/ZRTThreeStateButton.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/ZRTComponent.h"

#include <memory>

/** The kind of effect view a panel is; this product has one (0). */
using ZRTEffectPanelType = int;

/** The frame every effect view is drawn on: a panel of the editor's design size with the
    product's backplate, the preset bar along the top, and the bottom strip with input gain, the
    input-send switch, the input meter, dry/wet, the output meter, output gain and the limiter
    switch. A derived view adds its own controls and binds everything to its node in
    `connectToNode`.

    Message thread only. */
class ZRTEffectPanelBase : public ZRTComponent
{
public:
    /** Where the frame's children sit, in design pixels of a 746 x 431 panel. */
    struct Layout
    {
        static constexpr int designWidth = 746;
        static constexpr int designHeight = 431;
        static juce::Rectangle<int> presetBar (int width) { return { 0, 1, width, 26 }; }
        inline static const juce::Rectangle<int> inputGain { 9, 405, 130, 22 };
        inline static const juce::Rectangle<int> inputSendButton { 148, 405, 20, 20 };
        inline static const juce::Rectangle<int> inputMeter { 174, 406, 29, 20 };
        /** The dry/wet slider keeps its own size, centred on the panel, its top edge at 406. */
        static juce::Rectangle<int> dryWet (int panelWidth, juce::Rectangle<int> ownSize)
        {
            return ownSize.withCentre ({ panelWidth / 2, 406 + ownSize.getHeight() / 2 }).withY (406);
        }
        inline static const juce::Rectangle<int> outputMeter { 543, 406, 29, 20 };
        inline static const juce::Rectangle<int> outputGain { 569, 405, 130, 22 };
        inline static const juce::Rectangle<int> limiterButton { 708, 405, 20, 20 };
    };

    explicit ZRTEffectPanelBase (ZRTProcessorInterface* processorInterface);
    ~ZRTEffectPanelBase() override;

    virtual void resetNode() = 0;
    /** Binds the controls of the view and of the frame to the node. */
    virtual void connectToNode() = 0;
    /** The name the view's sub-presets are grouped under. */
    virtual juce::String getSubPresetGroupName() = 0;
    /** Enables every child; derived views then disable what their own switches turn off. */
    virtual void verifyEnablementStates();

    /** Takes the preset bar, shows it above every other child and places it along the top. */
    void setPresetBar (std::unique_ptr<juce::Component> presetBar);
    juce::Component* getPresetBar() const noexcept { return mPresetBar.get(); }

    void setNodeID (int nodeID) noexcept { mNodeID = nodeID; }
    int getNodeID() const noexcept { return mNodeID; }
    ZRTEffectPanelType getPanelType() const noexcept { return mPanelType; }
    ZRTFXGlobalOptionsConfig& getOptions() noexcept { return mOptions; }

    ZRTButton& getInputSendButton() noexcept { return mInputSendButton; }
    ZRTThreeStateButton& getLimiterButton() noexcept { return mLimiterButton; }
    ZRTEffectPanelBackplate& getBackplate() noexcept { return mBackplate; }
    ZRTEffectPanelMiniMeter& getInputMeter() noexcept { return mInputMeter; }
    ZRTEffectPanelMiniMeter& getOutputMeter() noexcept { return mOutputMeter; }
    ZRTKnobContainer& getInputGain() noexcept { return mInputGain; }
    ZRTKnobContainer& getOutputGain() noexcept { return mOutputGain; }
    ZRTKnobContainer& getDryWet() noexcept { return mDryWet; }

    void resized() override;

protected:
    ZRTButton mInputSendButton;
    ZRTThreeStateButton mLimiterButton;
    std::unique_ptr<juce::Component> mPresetBar;
    ZRTEffectPanelBackplate mBackplate;
    ZRTEffectPanelMiniMeter mInputMeter;
    ZRTEffectPanelMiniMeter mOutputMeter;
    ZRTKnobContainer mInputGain;
    ZRTKnobContainer mOutputGain;
    ZRTKnobContainer mDryWet;
    ZRTEffectPanelType mPanelType = 0;
    int mNodeID = 0;
    ZRTFXGlobalOptionsConfig mOptions;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTEffectPanelBase)
};
