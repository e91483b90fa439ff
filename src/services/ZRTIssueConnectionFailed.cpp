/*
 * Gives the connection-failure issue its fixed texts and a single Dismiss button that resolves it.
 */
#include "services/ZRTIssueConnectionFailed.h"

namespace ZRTIssues
{
std::vector<IssueBase::ButtonDescription> ConnectionFailed::getButtonDescriptions()
{
    return { { "Dismiss", [] { return true; } } };
}

juce::String ConnectionFailed::getMessageToUser() { return "Connection failed"; }
juce::String ConnectionFailed::getSubMessageToUser() { return "Please check your internet connection."; }
// The empty prompt replaces the default question, since Dismiss is the only choice.
juce::String ConnectionFailed::getPromptToUser() { return {}; }
} // namespace ZRTIssues
