#pragma once

#include <juce_core/juce_core.h>

namespace ZRTRequestLoggingHelpers
{
/** "[" + name padded with "-" to 22 characters + the first 8 characters of the id + "] ".
    A longer name is kept whole. Any thread. */
juce::String getLogLinePreamble (const juce::String& requestId, const juce::String& name);
} // namespace ZRTRequestLoggingHelpers
