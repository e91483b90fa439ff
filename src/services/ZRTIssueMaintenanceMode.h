#pragma once

#include "services/ZRTIssueBase.h"

namespace ZRTIssues
{
/** Raised by the request manager when the service answers 503. */
class MaintenanceMode : public IssueBase
{
public:
    explicit MaintenanceMode (ZRTProcessorInterface* processorInterface) noexcept : IssueBase (processorInterface) {}

    std::vector<ButtonDescription> getButtonDescriptions() override;
    juce::String getMessageToUser() override;
    juce::String getSubMessageToUser() override;
    juce::String getPromptToUser() override;
};
} // namespace ZRTIssues
