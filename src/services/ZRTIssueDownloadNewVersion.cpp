#include "services/ZRTIssueDownloadNewVersion.h"

#include "core/ZRTVersion.h"
#include "core/ZRTVersionHelpers.h"
#include "services/ZRTUpdateIcons.h"
#include "services/ZRTUpdateOffers.h"

namespace ZRTIssues
{
DownloadNewVersion::DownloadNewVersion (ZRTProcessorInterface* processorInterface, juce::String version, bool forced)
    : IssueBase (processorInterface), mVersion (std::move (version)), mForced (forced)
{
}

std::vector<IssueBase::ButtonDescription> DownloadNewVersion::getButtonDescriptions()
{
    auto* processor = mProcessorInterface;
    const auto version = mVersion;
    const bool forced = mForced;

    ButtonDescription download { "Download", [processor, version, forced]
    {
        ZRTUpdateOffers::startInstallerDownload (processor, version, forced);
        return true;
    } };

    if (forced)
        return { download };

    ButtonDescription ignore { "Ignore", [processor]
    {
        ZRTUpdateOffers::ignoreLatestVersion (processor);
        return false;
    } };

    return { ignore, download };
}

juce::String DownloadNewVersion::getMessageToUser()
{
    return mForced ? "Version " + ZRTVersion::VERSION + " is unsupported." : juce::String ("New update available");
}

juce::String DownloadNewVersion::getSubMessageToUser()
{
    return mForced ? juce::String ("Please download and install the new version.") : "Version " + mVersion + " is ready to download.";
}

IssueBase::IconData DownloadNewVersion::getPanelIconData()
{
    return mForced ? ZRTUpdateIcons::urgentIconSmall() : ZRTUpdateIcons::bellIconSmall();
}

bool DownloadNewVersion::isUnskippable() { return mForced; }

bool DownloadNewVersion::shouldShowOnEditorConstruction()
{
    return ZRTVersionHelpers::_newVersionGreater (ZRTVersionHelpers::getLastIgnoredVersion (mProcessorInterface),
                                                  ZRTVersionHelpers::getLastKnownVersion (mProcessorInterface), false);
}

bool DownloadNewVersion::hasChangelog() { return true; }

//==============================================================================
ForcedVersionDownloadNotification::ForcedVersionDownloadNotification (ZRTProcessorInterface* processorInterface)
    : Notification (processorInterface, "Download In Progress", "Please Wait", {}, ZRTUpdateIcons::logoIcon())
{
}

std::vector<IssueBase::ButtonDescription> ForcedVersionDownloadNotification::getButtonDescriptions()
{
    return {};
}
} // namespace ZRTIssues
