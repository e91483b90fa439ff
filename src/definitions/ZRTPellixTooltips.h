#pragma once

#include <juce_core/juce_core.h>

/** Hover texts of the chorus and filter controls of the product view. Plain text: a title line,
    an empty line, then paragraphs or bullet items; continuation lines of an item start with
    three spaces. Built once at load (after the special characters), never changed. */
namespace ZRTPellixTooltips
{
extern const juce::String VoiceCount;
extern const juce::String ChorusMode;
extern const juce::String Time;
extern const juce::String Width;
extern const juce::String Feedback;
extern const juce::String FilterBypass;
extern const juce::String FilterMode;
extern const juce::String HPFreq;
extern const juce::String LPFreq;
} // namespace ZRTPellixTooltips
