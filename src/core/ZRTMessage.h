#pragma once

#include <juce_core/juce_core.h>

/** A named notification with four payload values; what the values mean belongs to the name.
    Values a message does not need are void vars. */
struct ZRTMessage
{
    juce::String name;
    juce::var value1;
    juce::var value2;
    juce::var value3;
    juce::var value4;
};
