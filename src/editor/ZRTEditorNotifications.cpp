/*
 * Wraps a message, a sub-message and an optional prompt into an urgent-icon
 * ZRTIssues::Notification and hands it to the processor's actionable-issue manager.
 */
#include "editor/ZRTEditorNotifications.h"

#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTIssueIcons.h"
#include "services/ZRTIssueNotification.h"

namespace ZRTEditorNotifications
{
void showUrgentNotification (ZRTProcessorInterface* processorInterface,
                             const juce::String& message,
                             const juce::String& subMessage,
                             const juce::String& prompt)
{
    // Without a processor interface or an issue manager, the notification is dropped and nothing
    // is logged.
    auto* issues = processorInterface != nullptr ? processorInterface->getActionableIssueManager() : nullptr;

    if (issues == nullptr)
        return;

    issues->addActionableIssue (std::make_shared<ZRTIssues::Notification> (processorInterface, message, subMessage, prompt,
                                                                           ZRTIssueIcons::urgentIcon()),
                                true, true);
}
} // namespace ZRTEditorNotifications
