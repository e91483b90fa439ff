#pragma once

#include "services/ZRTIssueBase.h"

namespace ZRTIssues
{
/** The support folder's root is missing. Unskippable; every such issue is equal to every other,
    so the queue holds at most one. */
class NoDiskAccess : public IssueBase
{
public:
    explicit NoDiskAccess (ZRTProcessorInterface* processorInterface) noexcept : IssueBase (processorInterface) {}

    std::vector<ButtonDescription> getButtonDescriptions() override;
    juce::String getMessageToUser() override;
    juce::String getSubMessageToUser() override;
    juce::String getPromptToUser() override;
    std::string getUniqueHashableString() override;
    bool isUnskippable() override;
};
} // namespace ZRTIssues
