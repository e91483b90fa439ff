/*
 * Declares a notice built from texts the caller chooses, shown with the bell icon unless another
 * icon is passed; derived classes can reach the stored texts and icon through the protected
 * fields.
 */
#pragma once

#include "services/ZRTIssueBase.h"
#include "services/ZRTIssueIcons.h"

namespace ZRTIssues
{
/** A notice with one "Dismiss" button. Unskippable. */
class Notification : public IssueBase
{
public:
    Notification (ZRTProcessorInterface* processorInterface,
                  juce::String message,
                  juce::String subMessage,
                  juce::String prompt,
                  IconData icon = ZRTIssueIcons::bellIcon());

    std::vector<ButtonDescription> getButtonDescriptions() override;
    juce::String getMessageToUser() override;
    juce::String getSubMessageToUser() override;
    juce::String getPromptToUser() override;
    IconData getPanelIconData() override;
    bool isUnskippable() override;

protected:
    // Only the pointer is kept, not the bytes, so the data it points to has to stay alive as long
    // as the notification does.
    const char* mIconData = nullptr;
    int mIconSize = 0;
    juce::String mMessage;
    juce::String mSubMessage;
    juce::String mPrompt;
};
} // namespace ZRTIssues
