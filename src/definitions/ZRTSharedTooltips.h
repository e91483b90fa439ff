#pragma once

#include <juce_core/juce_core.h>

// Hover texts of the controls that the effect panel shares between products: the panel frame,
// the modulation section, the top bar and the modulation controls of every knob container.
// Plain text: a title line, then (for all but two) an empty line and the body. Built once at
// load (after the special characters), never changed; every reader refers to these definitions.

namespace ZRTSharedEffectTooltips
{
extern const juce::String EffectInputGain;
extern const juce::String EffectOutputGain;
extern const juce::String EffectDryWet;
extern const juce::String EffectInputSend;
extern const juce::String SoftClipLimiterButton;
extern const juce::String ModBypass;
} // namespace ZRTSharedEffectTooltips

namespace ZRTMorphingLFOTooltips
{
extern const juce::String Rate;
extern const juce::String RateSync;
extern const juce::String Randomize;
} // namespace ZRTMorphingLFOTooltips

namespace ZRTGlobalTooltips
{
extern const juce::String SavePreset;
extern const juce::String SaveSubPreset;
extern const juce::String RandomPreset;
extern const juce::String RandomSubPreset;
extern const juce::String TooltipMode;
} // namespace ZRTGlobalTooltips

namespace ZRTSharedModTooltips
{
/** Ends with one line feed. */
extern const juce::String ModSliderDepth;
extern const juce::String ModSliderDepthMod;
extern const juce::String ModConnectionDropdown;
} // namespace ZRTSharedModTooltips
