#pragma once

#include "services/ZRTIssueBase.h"

namespace ZRTIssues
{
/** Tells the user that the installer of a version could not be downloaded, with a "Retry" that
    starts the download again. A failed required download offers only "Retry" and cannot be
    skipped, like the offer it replaces; otherwise "Dismiss" comes first. */
class DownloadNewVersionFailed : public IssueBase
{
public:
    DownloadNewVersionFailed (ZRTProcessorInterface* processorInterface, juce::String version, bool forced);

    std::vector<ButtonDescription> getButtonDescriptions() override;
    juce::String getMessageToUser() override;
    juce::String getSubMessageToUser() override;
    juce::String getPromptToUser() override;
    bool isUnskippable() override;

    bool isForced() const noexcept { return mForced; }

    /** The version that was to be downloaded (may be empty when it was never learned). */
    const juce::String mVersion;

private:
    const bool mForced;
};
} // namespace ZRTIssues
