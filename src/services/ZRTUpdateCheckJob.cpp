/*
 * Runs the update check on a pool thread: one blocking request, a whole-answer parse, and only
 * then the writes. runJob filters out failed or unusable answers and a newer version without a
 * changelog. _apply stores the forced and last known versions, then, for a version newer than the
 * running one, prepares its folder, clears stray files, writes the changelog and queues either an
 * install or a download offer. shouldExit is checked between these steps so that a stopping
 * instance leaves early.
 */
#include "services/ZRTUpdateCheckJob.h"

#include "core/ZRTGlobalInfoInterface.h"
#include "core/ZRTLoggerStream.h"
#include "core/ZRTVersionHelpers.h"
#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTIssueDiskPermissionsFailed.h"
#include "services/ZRTIssueDownloadNewVersion.h"
#include "services/ZRTIssueInstallNewVersion.h"
#include "services/ZRTUpdateAnswer.h"
#include "services/ZRTUpdateCheckRequest.h"
#include "services/ZRTUpdateFiles.h"
#include "services/ZRTUpdateOffers.h"
#include "services/ZRTUpdateRules.h"

ZRTCheckForUpdateJob::ZRTCheckForUpdateJob (ZRTProcessorInterface* processorInterface)
    : ZRTThreadPoolJobBase (JOB_NAME, ZRTThreadPoolType::PrimaryAction),
      ZRTProcessorAccess (processorInterface)
{
}

ZRTCheckForUpdateJob::~ZRTCheckForUpdateJob() = default;

juce::File ZRTCheckForUpdateJob::getInstallerFile (const juce::String& version)
{
    return ZRTUpdateFiles::getInstallerFile (version);
}

ZRTThreadPoolJobBase::JobStatus ZRTCheckForUpdateJob::runJob()
{
    // A null processor interface or an early stop ends the job before any request goes out.
    if (mProcessorInterface == nullptr || shouldExit())
        return jobHasFinished;

    ZRTCheckForUpdateRequest request (mProcessorInterface);
    const auto response = request.processBlocking();

    // A failed check stays silent: the request has logged it and reported the connection state.
    if (shouldExit() || ! response.isSuccess())
        return jobHasFinished;

    juce::String error, warning;
    // A missing response text parses as an empty string, which parse rejects as not JSON.
    const auto answer = ZRTUpdateAnswer::parse (response.responseText.value_or (juce::String()), error, warning);

    if (! answer.has_value())
    {
        mProcessorInterface->getLogStream() << ZRTLoggerStream::warn << "Update check: " << error << "; nothing changed";
        return jobHasFinished;
    }

    if (warning.isNotEmpty())
        mProcessorInterface->getLogStream() << ZRTLoggerStream::warn << "Update check: " << warning;

    // Rejected here so that _apply, which reaches the changelog only for versions newer than the
    // running one, can dereference mChangelog without a check.
    if (ZRTUpdateRules::isNewerThanRunning (answer->mVersion) && ! answer->mChangelog.has_value())
    {
        mProcessorInterface->getLogStream() << ZRTLoggerStream::warn << "Update check: version " << answer->mVersion
                                            << " comes without a changelog; nothing changed";
        return jobHasFinished;
    }

    _apply (*answer);
    return jobHasFinished;
}

void ZRTCheckForUpdateJob::_apply (const ZRTUpdateAnswer& answer)
{
    auto* processor = mProcessorInterface;
    const auto& version = answer.mVersion;

    // Read before LAST_KNOWN_VERSION is overwritten below; read afterwards, it could already hold
    // the new version and spoil newerThanKnown.
    const auto lastKnown = ZRTVersionHelpers::getLastKnownVersion (processor);

    // From this pool thread the global settings hand both writes to the message thread.
    ZRTVersionHelpers::setLastForcedVersion (processor, answer.mForcedVersion);

    if (auto* settings = processor->getGlobalInfo())
        settings->setSetting (juce::Identifier ("LAST_KNOWN_VERSION"), version);

    const bool newerThanKnown = ZRTVersionHelpers::_newVersionGreater (lastKnown, version, false);
    // The forced version just stored, not read back: the write may not have landed yet.
    const bool forced = answer.forcesUpdate();

    // Both settings are written even when the answer is not newer than the running version; only
    // the files and the offer depend on that.
    if (! ZRTUpdateRules::isNewerThanRunning (version) || shouldExit())
        return;

    const auto installer = ZRTUpdateFiles::getInstallerFile (version);
    const auto folder = installer.getParentDirectory();
    juce::String folderProblem;
    const bool haveFolder = ZRTUpdateFiles::makeVersionFolder (installer, folderProblem);

    if (folderProblem.isNotEmpty())
        processor->getLogStream() << ZRTLoggerStream::warn << "Update check: " << folderProblem;

    // Without a real folder the stray clean-up is skipped, yet the changelog write still runs and
    // refuses a linked folder by itself.
    if (haveFolder)
    {
        if (const auto stuck = ZRTUpdateFiles::removeStrayFiles (installer))
        {
            processor->getLogStream() << ZRTLoggerStream::error << "Update check: cannot delete " << stuck->getFullPathName();

            if (auto* issues = processor->getActionableIssueManager())
                issues->addActionableIssue (std::make_shared<ZRTIssues::DiskPermissionsFailed> (processor, folder), true, true);

            // A file that cannot be removed ends the check with a disk-permissions issue and no
            // offer.
            return;
        }
    }

    bool shortened = false;
    bool written = false;

    {
        // A slow disk may hold the write: the instance must be free to go meanwhile.
        const BlockingSection writeMayBlock;
        written = ZRTUpdateFiles::writeChangelog (version, *answer.mChangelog, [this] { return shouldExit(); }, &shortened);
    }

    // A stop during or after the write queues no offer.
    if (shouldExit())
        return;

    // A failed changelog write is only logged; the offer is still queued.
    if (! written)
        processor->getLogStream() << ZRTLoggerStream::warn << "Update check: cannot write the changelog of " << version;
    else if (shortened)
        processor->getLogStream() << ZRTLoggerStream::warn << "Update check: the changelog of " << version << " is longer than "
                                  << ZRTUpdateAnswer::kMaxChangelogBytes << " bytes and was shortened";

    std::shared_ptr<ZRTIssues::IssueBase> offer;

    if (ZRTUpdateFiles::isInstallerReady (installer, version))
        offer = std::make_shared<ZRTIssues::InstallNewVersion> (processor, installer, version, forced);
    else
        offer = std::make_shared<ZRTIssues::DownloadNewVersion> (processor, version, forced);

    // The offer pops up when the version is newer than the one last remembered or when the update
    // is forced; otherwise it is queued without a popup.
    ZRTUpdateOffers::queueOffer (processor, std::move (offer), version, newerThanKnown || forced);
}
