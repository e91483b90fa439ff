/*
 * Defines the hover texts of the chorus and filter controls as namespace-scope strings that are
 * built during static initialisation. Most are single literals. The two mode texts are joined from
 * BulletPoint and Indent, so they need those inline strings to be ready first, and the include
 * order arranges that. Each bullet item ends its lines with hard breaks and starts its
 * continuation lines with Indent, so the line breaks come from the text and not from the tooltip's
 * width.
 */
#include "definitions/ZRTPellixTooltips.h"

// Included first: its inline strings are initialised before the composed texts below.
#include "definitions/ZRTSpecialCharacters.h"

namespace ZRTPellixTooltips
{
using ZRTSpecialCharacters::BulletPoint;
using ZRTSpecialCharacters::Indent;

// The space before the first empty line is part of the text.
const juce::String VoiceCount =
    "Voices\n\nSelect the number of voices for the chorus effect. \n\nIn general, fewer voices will sound more "
    "defined but also more obviously detuned, while more voices create a denser, more diffused effect.\n\nNote "
    "that using additional voices will require more CPU.";

// The literal is joined to BulletPoint first, which gives a juce::String, and every later + works
// on that String; two bare literals next to each other could not be added.
const juce::String ChorusMode =
    "Chorus Mode\n\n" + BulletPoint
    + " Smooth: This mode is inspired by classic chorus effects,\n" + Indent
    + "with a focus on creating a smooth and evenly detuned\n" + Indent
    + "sound.\n\n" + BulletPoint
    + " Glass: This mode utilizes a clever multi-tap approach to\n" + Indent
    + "produce a clean and modern chorus effect, with\n" + Indent
    + "resonator-like feedback.";

const juce::String Time =
    "Time\n\nSet the base delay time for the chorus.\n\nHigher values will result in larger, more diffused "
    "effects, while smaller values can produce a sound that is smaller and more metallic.";

// A title and one sentence, with no further paragraphs.
const juce::String Width = "Width\n\nAdjust the stereo width of the chorus effect.";

const juce::String Feedback =
    "Feedback\n\nAdjust the amount of feedback applied to the chorus.\n\nThis can be used to create reverb-like "
    "tails and metallic resonator effects.\n\nNote that the Smooth and Glass modes have noticeably different "
    "feedback implementations.";

const juce::String FilterBypass =
    "Chorus Filter\n\nWhen active, filters are applied to the signal so that the chorus effect is only applied "
    "to a specific part of the frequency spectrum.";

// Same layout as ChorusMode: two bullet items separated by an empty line, with continuation lines
// prefixed by Indent.
const juce::String FilterMode =
    "Filter Mode\n\n" + BulletPoint
    + " Filter: This mode applies a simple highpass and lowpass\n" + Indent
    + "filter to the chorus.\n\n" + BulletPoint
    + " Multi-Band: This mode utilizes two crossover filters to\n" + Indent
    + "preserve the low and high end of the original sound.";

// The wording covers both filter modes because the one control sets either the highpass or the low
// crossover; LPFreq mirrors it for the lowpass and the high crossover.
const juce::String HPFreq =
    "Highpass\n\nSet the frequency of the highpass filter or low crossover, depending on the current filter mode.";

const juce::String LPFreq =
    "Lowpass\n\nSet the frequency of the lowpass filter or high crossover, depending on the current filter mode.";
} // namespace ZRTPellixTooltips
