/*
 * The 31 tempo-division labels, longest first; each label's index is its value in the inverted
 * sync-rate converter.
 */
#include "parameters/ZRTTextToValue.h"

const juce::StringArray ZRTTimeDivisionInvertedStrings {
    "32 Bar", "16 Bar", "12 Bar", "8 Bar", "6 Bar", "4 Bar", "3 Bar", "2 Bar", "1.5 Bar", "1 Bar",
    "1/2 D", "1/1 T", "1/2", "1/4 D", "1/2 T", "1/4", "1/8 D", "1/4 T", "1/8", "1/16 D",
    "1/8 T", "1/16", "1/32 D", "1/16 T", "1/32", "1/64 D", "1/32 T", "1/64", "1/128 D", "1/64 T",
    "1/128"
};
