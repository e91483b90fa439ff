#include "editor/ZRTEffectPanelBase.h"

#include "BinaryData.h"
#include "definitions/ZRTSharedTooltips.h"

namespace
{
constexpr ZRTNewShadowsMode stripButtonShadowMode = 18;
}

ZRTEffectPanelBase::ZRTEffectPanelBase (ZRTProcessorInterface* processorInterface)
    : ZRTComponent (processorInterface),
      mInputSendButton (processorInterface),
      mLimiterButton (processorInterface),
      mBackplate (processorInterface),
      mInputMeter (processorInterface),
      mOutputMeter (processorInterface)
{
    mInputSendButton.setButtonStyle (ZRTButtonStyle::NeumorphicSVG);
    mInputSendButton.styleObject->icon.setData (BinaryData::Send_Icon_svg, (size_t) BinaryData::Send_Icon_svgSize);
    mInputSendButton.styleObject->ownerShadow->setShadowMode (stripButtonShadowMode);
    mInputSendButton.setTooltip (ZRTSharedEffectTooltips::EffectInputSend);

    mLimiterButton.mIcon.setData (BinaryData::Output_Clip_Small_svg, (size_t) BinaryData::Output_Clip_Small_svgSize);
    mLimiterButton.setTooltip (ZRTSharedEffectTooltips::SoftClipLimiterButton);
    mLimiterButton.getComponentShadow().setShadowMode (stripButtonShadowMode);

    // The backplate first, so that it lies beneath everything else.
    addAndMakeVisible (mBackplate);
    addAndMakeVisible (mInputMeter);
    addAndMakeVisible (mOutputMeter);
    addAndMakeVisible (mInputSendButton);
    addAndMakeVisible (mLimiterButton);
}

ZRTEffectPanelBase::~ZRTEffectPanelBase()
{
    mPresetBar.reset();
}

void ZRTEffectPanelBase::setPresetBar (std::unique_ptr<juce::Component> presetBar)
{
    if (mPresetBar != nullptr)
        removeChildComponent (mPresetBar.get());

    mPresetBar = std::move (presetBar);

    if (mPresetBar == nullptr)
        return;

    addAndMakeVisible (*mPresetBar);
    mPresetBar->setBounds (Layout::presetBar (getWidth()));
}

void ZRTEffectPanelBase::verifyEnablementStates()
{
    for (auto* child : getChildren())
        child->setEnabled (true);
}

void ZRTEffectPanelBase::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    mBackplate.setBounds (0, 0, w, h);

    if (mPresetBar != nullptr)
        mPresetBar->setBounds (Layout::presetBar (w));

    mInputSendButton.setBounds (Layout::inputSendButton);
    mInputMeter.setBounds (Layout::inputMeter);
    mOutputMeter.setBounds (Layout::outputMeter);
    mLimiterButton.setBounds (Layout::limiterButton);

    juce::Path outline;
    outline.addRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
    getComponentShadow().setCustomPath (outline);
}
