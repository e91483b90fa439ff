#pragma once

#include <juce_core/juce_core.h>

/** Orders files for `juce::Array::sort` by their names with extensions, naturally and without
    case: digit runs compare by value, so "Pad 2.xml" sorts before "Pad 10.xml". Any thread. */
struct ZRTFileNameComparator
{
    static int compareElements (const juce::File& first, const juce::File& second)
    {
        return first.getFileName().compareNatural (second.getFileName(), false);
    }
};
