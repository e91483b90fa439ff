#pragma once

#include "services/ZRTIssueBase.h"

namespace ZRTIssues
{
/** Raised by the request manager when a request finds no connection. */
class ConnectionFailed : public IssueBase
{
public:
    explicit ConnectionFailed (ZRTProcessorInterface* processorInterface) noexcept : IssueBase (processorInterface) {}

    std::vector<ButtonDescription> getButtonDescriptions() override;
    juce::String getMessageToUser() override;
    juce::String getSubMessageToUser() override;
    juce::String getPromptToUser() override;
};
} // namespace ZRTIssues
