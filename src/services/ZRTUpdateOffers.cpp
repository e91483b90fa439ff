/*
 * Manages the update offers in the processor's issue list and the actions they trigger. queueOffer
 * keeps one current offer by dropping queued version issues for older or unknown versions.
 * startInstallerDownload starts the download job; openInstaller hands a checked installer to the
 * system and falls back to queueing a fresh offer when the installer fails its checks or will not
 * open.
 */
#include "services/ZRTUpdateOffers.h"

#include "core/ZRTLogger.h"
#include "core/ZRTLoggerStream.h"
#include "core/ZRTMessageManagerInterface.h"
#include "core/ZRTThreadPoolManagerInterface.h"
#include "core/ZRTVersionHelpers.h"
#include "platform/ZRTPlatformLauncher.h"
#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTInstallerDownloadJob.h"
#include "services/ZRTIssueDownloadFailed.h"
#include "services/ZRTIssueDownloadNewVersion.h"
#include "services/ZRTIssueInstallNewVersion.h"
#include "services/ZRTIssueVersionOffer.h"
#include "services/ZRTUpdateFiles.h"
#include "core/ZRTProcessorInterface.h"

namespace
{
ZRTActionableIssueManagerInterface* issuesOf (ZRTProcessorInterface* processorInterface)
{
    // Null when either the interface or its issue manager is missing; callers then skip their
    // issue changes.
    return processorInterface != nullptr ? processorInterface->getActionableIssueManager() : nullptr;
}
} // namespace

std::optional<juce::String> ZRTUpdateOffers::offeredVersionOf (const ZRTIssues::IssueBase* issue)
{
    // dynamic_cast of a null issue or a non-version issue gives null, so both yield nothing.
    if (auto* update = dynamic_cast<const ZRTIssues::VersionIssue*> (issue))
        return update->mVersion;

    return std::nullopt;
}

std::optional<juce::String> ZRTUpdateOffers::changelogVersionOf (ZRTIssues::IssueBase* issue)
{
    // Only a VersionOffer whose hasChangelog is true names a version here.
    if (auto* offer = dynamic_cast<ZRTIssues::VersionOffer*> (issue))
        if (offer->hasChangelog())
            return offer->mVersion;

    return std::nullopt;
}

bool ZRTUpdateOffers::isInstallerDownloadRunning (ZRTProcessorInterface* processorInterface)
{
    auto* pools = processorInterface != nullptr ? processorInterface->getThreadPoolManagerInterface() : nullptr;
    // True while any pool has an active ZRTDownloadUpdateJob, whichever version it fetches.
    return pools != nullptr && pools->anyActiveJobsMatchingType<ZRTDownloadUpdateJob>();
}

void ZRTUpdateOffers::queueOffer (ZRTProcessorInterface* processorInterface, std::shared_ptr<ZRTIssues::IssueBase> offer,
                                  const juce::String& version, bool showPopup)
{
    auto* issues = issuesOf (processorInterface);

    if (issues == nullptr || offer == nullptr)
        return;

    for (const auto& queued : issues->getAllIssues())
    {
        // Issues that are not version issues give nothing and stay; the offer itself is never
        // popped, even when it already sits in the list.
        const auto queuedVersion = offeredVersionOf (queued.get());

        // An older version, or one never learned (a failure before the service answered).
        if (queued != offer && queuedVersion.has_value()
            && (queuedVersion->isEmpty() || ZRTVersionHelpers::_newVersionGreater (*queuedVersion, version, false)))
            issues->popActionableIssue (queued);
    }

    // Added only after the older offers are gone; showPopup decides whether it pops up.
    issues->addActionableIssue (std::move (offer), showPopup, true);
}

void ZRTUpdateOffers::removeDownloadNotifications (ZRTProcessorInterface* processorInterface)
{
    auto* issues = issuesOf (processorInterface);

    if (issues == nullptr)
        return;

    // Only the forced-download notifications go; offers of any kind stay.
    for (const auto& queued : issues->getAllIssues())
        if (dynamic_cast<ZRTIssues::ForcedVersionDownloadNotification*> (queued.get()) != nullptr)
            issues->popActionableIssue (queued);
}

void ZRTUpdateOffers::ignoreLatestVersion (ZRTProcessorInterface* processorInterface)
{
    // Ignores the version last stored by the update check, not one passed in, then asks the UI to
    // hide the popup through a posted message.
    ZRTVersionHelpers::setLastIgnoredVersion (processorInterface, ZRTVersionHelpers::getLastKnownVersion (processorInterface));
    post (processorInterface, HIDE_POPUP_MESSAGE);
}

void ZRTUpdateOffers::startInstallerDownload (ZRTProcessorInterface* processorInterface, const juce::String& version, bool forced)
{
    if (processorInterface == nullptr)
        return;

    // The user chose to download, so the last ignored version is reset first.
    ZRTVersionHelpers::resetLastIgnoredVersion (processorInterface);

    // A forced download shows its notification without a popup while the job runs;
    // removeDownloadNotifications is the call that takes it away.
    if (forced)
        if (auto* issues = issuesOf (processorInterface))
            issues->addActionableIssue (std::make_shared<ZRTIssues::ForcedVersionDownloadNotification> (processorInterface), false, false);

    if (auto* pools = processorInterface->getThreadPoolManagerInterface())
        pools->processJob (std::make_shared<ZRTDownloadUpdateJob> (processorInterface, version, forced), {}, {});
}

void ZRTUpdateOffers::openInstaller (ZRTProcessorInterface* processorInterface, const juce::File& installer,
                                     const juce::String& version, bool forced, std::optional<juce::int64> installerSize)
{
    if (processorInterface == nullptr)
        return;

    // A failed check never opens the file: it is logged and a download offer is queued with a
    // popup instead.
    if (! ZRTUpdateFiles::isInstallerReady (installer, version, installerSize))
    {
        processorInterface->getLogStream() << ZRTLoggerStream::warn << "Installer not opened: missing, incomplete, changed or "
                                                                       "outside its version folder: "
                                           << installer.getFullPathName();
        queueOffer (processorInterface, std::make_shared<ZRTIssues::DownloadNewVersion> (processorInterface, version, forced),
                    version, true);
        return;
    }

    // Queued before launching, so it is in the list while the system opens the package.
    auto notice = std::make_shared<ZRTIssues::ForcedVersionInstallerPopup> (processorInterface, forced);

    if (auto* issues = issuesOf (processorInterface))
        issues->addActionableIssue (notice, false, false);

    // On success the notice stays; on failure it is popped and an install offer with the same size
    // check is queued so the user can try again.
    if (ZRTPlatformLauncher::openDocument (installer, "the installer", ZRTLogger::launchFailureSinkOf (processorInterface)))
    {
        processorInterface->getLogStream() << ZRTLoggerStream::info << "Installer handed to the system: " << installer.getFullPathName();
        return;
    }

    // The launcher has logged what failed.
    if (auto* issues = issuesOf (processorInterface))
        issues->popActionableIssue (notice);

    queueOffer (processorInterface,
                std::make_shared<ZRTIssues::InstallNewVersion> (processorInterface, installer, version, forced, installerSize),
                version, true);
}

void ZRTUpdateOffers::post (ZRTProcessorInterface* processorInterface, const juce::String& name)
{
    // Does nothing when there is no processor interface or message manager.
    if (auto* messages = processorInterface != nullptr ? processorInterface->getMessageManagerInterface() : nullptr)
        messages->postMessage (name, {}, {}, {}, {});
}
