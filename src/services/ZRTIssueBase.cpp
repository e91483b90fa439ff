/*
 * Default behaviour of issues: no sub-message, a generic prompt, the urgent icon, skippable, shown
 * when the editor opens, and no changelog.
 */
#include "services/ZRTIssueBase.h"

#include "services/ZRTIssueIcons.h"

namespace ZRTIssues
{
juce::String IssueBase::getSubMessageToUser() { return {}; }
juce::String IssueBase::getPromptToUser() { return "What would you like to do?"; }

std::string IssueBase::getUniqueHashableString()
{
    // Message and sub-message joined: two issues with the same texts count as one.
    return (getMessageToUser() + getSubMessageToUser()).toStdString();
}

IssueBase::IconData IssueBase::getPanelIconData() { return ZRTIssueIcons::urgentIcon(); }
bool IssueBase::isUnskippable() { return false; }
bool IssueBase::shouldShowOnEditorConstruction() { return true; }
bool IssueBase::hasChangelog() { return false; }
} // namespace ZRTIssues
