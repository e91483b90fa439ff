/*
 * Builds the frame shared by every effect view. The constructor styles the bottom strip's sliders
 * and switches and adds the backplate, both meters and both switches as children; the three
 * sliders are left for the derived view to add. resized places each child at a fixed design
 * rectangle from Layout and gives the panel's shadow an 8-pixel rounded outline. The preset bar is
 * handed in later and owned here.
 */
#include "editor/ZRTEffectPanelBase.h"

#include "BinaryData.h"
#include "definitions/ZRTSharedTooltips.h"

namespace
{
// Both strip buttons, the input send and the limiter, use this same shadow mode.
constexpr ZRTNewShadowsMode stripButtonShadowMode = 18;
}

ZRTEffectPanelBase::ZRTEffectPanelBase (ZRTProcessorInterface* processorInterface)
    : ZRTComponent (processorInterface),
      mInputSendButton (processorInterface),
      mLimiterButton (processorInterface),
      mBackplate (processorInterface),
      mInputMeter (processorInterface),
      mOutputMeter (processorInterface),
      mInputGain (processorInterface),
      mOutputGain (processorInterface),
      mDryWet (processorInterface)
{
    // The three sliders are added by the derived view once they are bound.
    mInputGain.setKnobStyle (ZRTParameterKnobStyle::SliderHorizontalTiny);
    mInputGain.getParameterKnob().setTooltip (ZRTSharedEffectTooltips::EffectInputGain);
    mOutputGain.setKnobStyle (ZRTParameterKnobStyle::SliderHorizontalTiny);
    mOutputGain.getParameterKnob().setTooltip (ZRTSharedEffectTooltips::EffectOutputGain);
    mDryWet.setKnobStyle (ZRTParameterKnobStyle::SliderHorizontalDryWet);
    mDryWet.getParameterKnob().setTooltip (ZRTSharedEffectTooltips::EffectDryWet);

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
    // Releasing the preset bar here destroys it while the panel is still whole, rather than at its
    // place in the reverse order of the member declarations.
    mPresetBar.reset();
}

void ZRTEffectPanelBase::setPresetBar (std::unique_ptr<juce::Component> presetBar)
{
    // A previous bar is detached first; it is then deleted when its owning pointer is replaced.
    if (mPresetBar != nullptr)
        removeChildComponent (mPresetBar.get());

    mPresetBar = std::move (presetBar);

    // A null bar only removes the old one.
    if (mPresetBar == nullptr)
        return;

    addAndMakeVisible (*mPresetBar);
    // The bar is placed at once, because resized may not run again; on a 746-wide panel it lands
    // at (0, 1, 746, 26).
    mPresetBar->setBounds (Layout::presetBar (getWidth()));
}

void ZRTEffectPanelBase::verifyEnablementStates()
{
    // Every child is enabled, the backplate and the preset bar included.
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

    mInputGain.setBounds (Layout::inputGain);
    mInputSendButton.setBounds (Layout::inputSendButton);
    // Dry/wet keeps its current size: a 200 x 20 slider on a 746-wide panel is centred at x 373,
    // so it lands at (273, 406).
    mDryWet.setBounds (Layout::dryWet (w, mDryWet.getLocalBounds()));
    mOutputGain.setBounds (Layout::outputGain);
    mInputMeter.setBounds (Layout::inputMeter);
    mOutputMeter.setBounds (Layout::outputMeter);
    mLimiterButton.setBounds (Layout::limiterButton);

    // The shadow follows the rounded outline rather than the bounding box; its radius matches the
    // backplate's corner radius.
    juce::Path outline;
    outline.addRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
    getComponentShadow().setCustomPath (outline);
}
