/*
 * Gives the maintenance notice its fixed title and sub-message, an empty prompt, and one "Dismiss"
 * button whose handler returns true, so a press resolves the issue.
 */
#include "services/ZRTIssueMaintenanceMode.h"

namespace ZRTIssues
{
std::vector<IssueBase::ButtonDescription> MaintenanceMode::getButtonDescriptions()
{
    return { { "Dismiss", [] { return true; } } };
}

juce::String MaintenanceMode::getMessageToUser() { return "Maintenance Mode"; }
juce::String MaintenanceMode::getSubMessageToUser() { return "We're in maintenance mode, please try again later."; }
juce::String MaintenanceMode::getPromptToUser() { return {}; }
} // namespace ZRTIssues
