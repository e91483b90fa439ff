#pragma once

#include "services/ZRTIssueBase.h"
#include "services/ZRTIssueIcons.h"

namespace ZRTIssues
{
/** A question with two buttons. Each press runs its action (the "No" action may be empty) and
    resolves the issue. Unskippable; dropped when the editor closes. */
class YesNo : public IssueBase
{
public:
    YesNo (ZRTProcessorInterface* processorInterface,
           juce::String message,
           juce::String subMessage,
           juce::String prompt,
           std::function<void()> yesAction,
           std::function<void()> noAction = {},
           juce::String yesText = "Yes",
           juce::String noText = "No",
           IconData icon = ZRTIssueIcons::urgentIcon());

    std::vector<ButtonDescription> getButtonDescriptions() override;
    juce::String getMessageToUser() override;
    juce::String getSubMessageToUser() override;
    juce::String getPromptToUser() override;
    IconData getPanelIconData() override;
    bool isUnskippable() override;

private:
    juce::String mMessage;
    juce::String mSubMessage;
    juce::String mPrompt;
    std::function<void()> mYesAction;
    std::function<void()> mNoAction;
    juce::String mYesText;
    juce::String mNoText;
    const char* mIconData = nullptr;
    int mIconSize = 0;
};
} // namespace ZRTIssues
