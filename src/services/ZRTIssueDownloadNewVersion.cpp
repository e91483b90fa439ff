/*
 * Builds the download offer for a newer version and the button-less notification shown while a
 * required download runs. The offer's Download button starts the installer download through
 * ZRTUpdateOffers, and withIgnoreChoice from VersionOffer adds the ignore choice.
 */
#include "services/ZRTIssueDownloadNewVersion.h"

#include "core/ZRTVersion.h"
#include "services/ZRTIssueIcons.h"
#include "services/ZRTUpdateOffers.h"

namespace ZRTIssues
{
DownloadNewVersion::DownloadNewVersion (ZRTProcessorInterface* processorInterface, juce::String version, bool forced)
    : VersionOffer (processorInterface, std::move (version), forced)
{
}

std::vector<IssueBase::ButtonDescription> DownloadNewVersion::getButtonDescriptions()
{
    auto* processor = mProcessorInterface;
    const auto version = mVersion;
    const bool forced = mForced;

    // The lambda holds copies of processor, version and forced rather than this, so pressing it
    // does not read the issue.
    return withIgnoreChoice ({ "Download", [processor, version, forced]
    {
        ZRTUpdateOffers::startInstallerDownload (processor, version, forced);
        return true;
    } });
}

juce::String DownloadNewVersion::getMessageToUser()
{
    // A forced offer names the running version as unsupported; otherwise the offered version
    // appears only in the sub-message.
    return mForced ? "Version " + ZRTVersion::VERSION + " is unsupported." : juce::String ("New update available");
}

juce::String DownloadNewVersion::getSubMessageToUser()
{
    return mForced ? juce::String ("Please download and install the new version.") : "Version " + mVersion + " is ready to download.";
}

//==============================================================================
ForcedVersionDownloadNotification::ForcedVersionDownloadNotification (ZRTProcessorInterface* processorInterface)
    : Notification (processorInterface, "Download In Progress", "Please Wait", {}, ZRTIssueIcons::logoIcon())
{
}

std::vector<IssueBase::ButtonDescription> ForcedVersionDownloadNotification::getButtonDescriptions()
{
    // With no buttons the user cannot resolve it; it stays until the download job removes it.
    return {};
}
} // namespace ZRTIssues
