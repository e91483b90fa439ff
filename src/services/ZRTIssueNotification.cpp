/*
 * Implements the general notice: its three texts and panel icon are fixed at construction and
 * handed back unchanged by the getters. Its one "Dismiss" button returns true, so a press resolves
 * it, and isUnskippable always answers true.
 */
#include "services/ZRTIssueNotification.h"

namespace ZRTIssues
{
// The icon pair is split into its data pointer and size, which getPanelIconData joins again.
Notification::Notification (ZRTProcessorInterface* processorInterface, juce::String message, juce::String subMessage,
                            juce::String prompt, IconData icon)
    : IssueBase (processorInterface),
      mIconData (icon.first),
      mIconSize (icon.second),
      mMessage (std::move (message)),
      mSubMessage (std::move (subMessage)),
      mPrompt (std::move (prompt))
{
}

std::vector<IssueBase::ButtonDescription> Notification::getButtonDescriptions()
{
    return { { "Dismiss", [] { return true; } } };
}

juce::String Notification::getMessageToUser() { return mMessage; }
juce::String Notification::getSubMessageToUser() { return mSubMessage; }
juce::String Notification::getPromptToUser() { return mPrompt; }
IssueBase::IconData Notification::getPanelIconData() { return { mIconData, mIconSize }; }
bool Notification::isUnskippable() { return true; }
} // namespace ZRTIssues
