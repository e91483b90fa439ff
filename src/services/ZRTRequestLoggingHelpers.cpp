#include "services/ZRTRequestLoggingHelpers.h"

juce::String ZRTRequestLoggingHelpers::getLogLinePreamble (const juce::String& requestId, const juce::String& name)
{
    return "[" + name.paddedRight ('-', 22) + requestId.substring (0, 8) + "] ";
}
