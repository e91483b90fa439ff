#pragma once

#include "services/ZRTIssueVersionOffer.h"

namespace ZRTIssues
{
/** Tells the user that the installer of a version could not be downloaded, with a "Retry" that
    starts the download again. A failed required download offers only "Retry" and cannot be
    skipped, like the offer it replaces; otherwise "Dismiss" comes first. */
class DownloadNewVersionFailed : public VersionIssue
{
public:
    DownloadNewVersionFailed (ZRTProcessorInterface* processorInterface, juce::String version, bool forced);

    std::vector<ButtonDescription> getButtonDescriptions() override;
    juce::String getMessageToUser() override;
    juce::String getSubMessageToUser() override;
    juce::String getPromptToUser() override;
    bool isUnskippable() override;
};
} // namespace ZRTIssues
