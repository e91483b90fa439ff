/*
 * Builds the download-failure issue from VersionIssue's version and forced flag; its Retry starts
 * the same installer download that the offer's Download button starts.
 */
#include "services/ZRTIssueDownloadFailed.h"

#include "services/ZRTUpdateOffers.h"

namespace ZRTIssues
{
DownloadNewVersionFailed::DownloadNewVersionFailed (ZRTProcessorInterface* processorInterface, juce::String version, bool forced)
    : VersionIssue (processorInterface, std::move (version), forced)
{
}

std::vector<IssueBase::ButtonDescription> DownloadNewVersionFailed::getButtonDescriptions()
{
    // Members are copied into locals so the lambda holds copies rather than this.
    auto* processor = mProcessorInterface;
    const auto version = mVersion;
    const bool forced = mForced;

    ButtonDescription retry { "Retry", [processor, version, forced]
    {
        ZRTUpdateOffers::startInstallerDownload (processor, version, forced);
        return true;
    } };

    if (forced)
        return { retry };

    return { { "Dismiss", [] { return true; } }, retry };
}

juce::String DownloadNewVersionFailed::getMessageToUser() { return "Download failed"; }

juce::String DownloadNewVersionFailed::getSubMessageToUser()
{
    // An empty version, as when the offer named none, gets the generic sentence.
    return mVersion.isEmpty() ? juce::String ("The update could not be downloaded.")
                              : "Version " + mVersion + " could not be downloaded.";
}

juce::String DownloadNewVersionFailed::getPromptToUser()
{
    return "Please check your internet connection and try again.";
}

// Follows the forced flag, matching Retry being the only button in that case.
bool DownloadNewVersionFailed::isUnskippable() { return mForced; }
} // namespace ZRTIssues
