/*
 * Defines the hover texts shared between products, one namespace per area: the effect frame, the
 * morphing LFO, the top bar and the modulation sliders. All are built once during static
 * initialisation. SoftClipLimiterButton and the two random-preset texts are joined from
 * BulletPoint or WarningIcon, so they depend on those inline strings being initialised first.
 * ModBypass and ModConnectionDropdown hold only a title, with no empty line and no body.
 */
#include "definitions/ZRTSharedTooltips.h"

// Included first: its inline strings are initialised before the composed texts below.
#include "definitions/ZRTSpecialCharacters.h"

using ZRTSpecialCharacters::BulletPoint;
using ZRTSpecialCharacters::WarningIcon;

namespace ZRTSharedEffectTooltips
{
const juce::String EffectInputGain = "Input Gain\n\nAdjust the gain being sent into the effect.";

const juce::String EffectOutputGain =
    "Output Gain\n\nAdjust the gain at the very end of the effect's processing chain. This can be useful for "
    "compensating for gain changes or creative effects.";

// The hard line feed after "wet" fixes where the body breaks, instead of leaving the break to
// wrapping.
const juce::String EffectDryWet =
    "Dry Wet\n\nAdjust the balance between the processed wet\nsignal and the unprocessed dry signal.";

// The body names the Input gain control by its title, so its wording should follow EffectInputGain
// if that title changes.
const juce::String EffectInputSend =
    "Input Send Mode\n\nWhen active, the Input gain will only affect the signal that is being sent into the "
    "effect, leaving the dry signal unaffected.\n\nTry combining this with automation or modulation to send only "
    "certain parts of your input through the effect.";

// Continuation lines carry their own hard break and indent; the line before ends with a space.
const juce::String SoftClipLimiterButton =
    "Soft Clip Limiter\n\nEnable a soft clipping \"glue\" limiter that prevents output levels above 0 dB:\n\n"
    + BulletPoint + " Off: The limiter is disabled.\n\n"
    + BulletPoint + " Purple: Gentle limiting and saturation. This style is useful \n   for preventing overs while "
                    "maintaining a smoother sound.\n\n"
    + BulletPoint + " Orange: Punchy soft clipping. This style is great for more \n   aggressive sounds.";

// Title only: the whole text is a single line.
const juce::String ModBypass = "Modulation Bypass";
} // namespace ZRTSharedEffectTooltips

namespace ZRTMorphingLFOTooltips
{
const juce::String Rate = "LFO Rate\n\nAdjust the LFO Rate.";

const juce::String RateSync = "Rate Sync\n\nEnable BPM sync for the LFO Rate.";

// Two body paragraphs, separated by the usual empty line.
const juce::String Randomize =
    "LFO Randomize\n\nAdjust the amount of LFO randomization.\n\nNote that each waveform randomizes in a unique way.";
} // namespace ZRTMorphingLFOTooltips

namespace ZRTGlobalTooltips
{
const juce::String SavePreset = "Save Preset\n\nSave the current settings as a preset in the User folder.";

const juce::String SaveSubPreset = "Save Subpreset\n\nSave the current settings as a subpreset in the User folder.";

// WarningIcon is a private-use character, so it only shows as the icon in a typeface that maps it,
// as INTER_SEMIBOLD does.
const juce::String RandomPreset =
    "Random Preset\n\nRandomly select a preset from the entire preset library.\n\n" + WarningIcon
    + " Be sure to save your current preset before randomizing.";

// Shares its warning line with RandomPreset; only the title and the first body sentence differ.
const juce::String RandomSubPreset =
    "Random Subpreset\n\nRandomly select a preset from the effect's preset library.\n\n" + WarningIcon
    + " Be sure to save your current preset before randomizing.";

const juce::String TooltipMode = "Tooltip Mode\n\nWhen active, hovering over a control will display its tooltip.";
} // namespace ZRTGlobalTooltips

namespace ZRTSharedModTooltips
{
// The depth-modulation paragraph here is worded the same as in ModSliderDepthMod, so a change to
// that explanation has to be made in both texts.
const juce::String ModSliderDepth =
    "Modulation Slider\n\nAdjust how much modulation is applied to the parameter by dragging the circular "
    "slider.\n\nRight-click to show options for bipolar modulation and update the modulation assignment.\n\nDrop "
    "another modulator onto this slider to modulate its depth.\n\nDepth modulation is the process of using a "
    "second modulator to affect the level of the first modulator. So, if you assign an LFO to a parameter and "
    "then drop a Macro onto the modulation slider, the Macro will now control how much modulation the LFO "
    "applies to the parameter.\n";

// The shift-drag paragraph belongs to this slider only and comes before the right-click line,
// which ModSliderDepth puts second.
const juce::String ModSliderDepthMod =
    "Depth Modulation Slider\n\nAdjust the amount of depth modulation being applied to the primary modulator by "
    "dragging the circular slider.\n\nDepth modulation is the process of using a second modulator to affect the "
    "level of the first modulator. So, if you assign an LFO to a parameter and then drop a Macro onto the "
    "modulation slider, the Macro will now control how much modulation the LFO applies to the parameter.\n\nTo "
    "adjust the original modulation as if there were no depth modulation assigned, hold down the shift key and "
    "drag the modulation slider.\n\nRight-click to show options for bipolar modulation and update the "
    "modulation assignment.";

// Title only, like ModBypass.
const juce::String ModConnectionDropdown = "View Modulation Connections";
} // namespace ZRTSharedModTooltips
