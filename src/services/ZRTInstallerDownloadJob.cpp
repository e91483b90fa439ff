/*
 * Runs the installer download on a primary-action pool thread: a blocking version check, parsing
 * of its answer, checks of the answered version and download address, then either reuse of an
 * installer already on disk or a blocking download into a version folder. After the first guard,
 * each exit either goes through _complete, which queues the install offer, or through _fail, which
 * logs, removes the download notifications and queues a retry issue. The only exits that queue
 * neither are taken on a null processor interface or when the pool asks the job to stop. _complete
 * runs directly for a file already on disk, or from the download's success callback, which reports
 * back through a local flag.
 */
#include "services/ZRTInstallerDownloadJob.h"

#include "core/ZRTLoggerStream.h"
#include "core/ZRTVersion.h"
#include "core/ZRTVersionHelpers.h"
#include "services/ZRTDownloadRequest.h"
#include "services/ZRTIssueDownloadFailed.h"
#include "services/ZRTIssueInstallNewVersion.h"
#include "services/ZRTRequestLoggingHelpers.h"
#include "services/ZRTServiceEndpoints.h"
#include "services/ZRTUpdateAnswer.h"
#include "services/ZRTUpdateCheckRequest.h"
#include "services/ZRTUpdateFiles.h"
#include "services/ZRTUpdateOffers.h"
#include "services/ZRTUpdateRules.h"

// The offered version names failures until the service's answer is parsed; after that the answered
// version is used, and the offered forced flag still counts when that version is not newer.
ZRTDownloadUpdateJob::ZRTDownloadUpdateJob (ZRTProcessorInterface* processorInterface, juce::String offeredVersion,
                                            bool offeredForced)
    : ZRTThreadPoolJobBase (JOB_NAME, ZRTThreadPoolType::PrimaryAction),
      ZRTProcessorAccess (processorInterface),
      mOfferedVersion (std::move (offeredVersion)),
      mOfferedForced (offeredForced)
{
}

ZRTDownloadUpdateJob::~ZRTDownloadUpdateJob() = default;

ZRTThreadPoolJobBase::JobStatus ZRTDownloadUpdateJob::runJob()
{
    // Without a processor interface nothing could be logged or queued, so the job ends silently; a
    // stop request before any network use also ends it without an issue.
    if (mProcessorInterface == nullptr || shouldExit())
        return jobHasFinished;

    // The download target comes from this fresh answer, not from the offered version.
    ZRTCheckForUpdateRequest check (mProcessorInterface);
    const auto response = check.processBlocking();

    // Checked after each blocking call: a stop request ends the job with nothing logged or queued.
    if (shouldExit())
        return jobHasFinished;

    if (! response.isSuccess())
    {
        // The service gave no version here, so the failure names the offered one.
        _fail (mOfferedVersion, mOfferedForced, "the version check failed with " + completionStatusToString (response.status));
        return jobHasFinished;
    }

    juce::String error, warning;
    // A missing body is parsed as an empty string, so parse itself decides the failure and fills
    // error.
    const auto answer = ZRTUpdateAnswer::parse (response.responseText.value_or (juce::String()), error, warning);

    if (! answer.has_value())
    {
        _fail (mOfferedVersion, mOfferedForced, error);
        return jobHasFinished;
    }

    if (warning.isNotEmpty())
        mProcessorInterface->getLogStream() << ZRTLoggerStream::warn << "Installer download: " << warning;

    // Stored before the newer-than check, so the forced version is recorded even when this answer
    // ends in a failure.
    ZRTVersionHelpers::setLastForcedVersion (mProcessorInterface, answer->mForcedVersion);

    const auto& version = answer->mVersion;
    const bool forced = answer->forcesUpdate();

    if (! ZRTUpdateRules::isNewerThanRunning (version))
    {
        // Forced if either the offer or the answer forced it, so a required update's failure stays
        // unskippable.
        _fail (mOfferedVersion, forced || mOfferedForced, "the service offers " + version + ", not newer than " + ZRTVersion::VERSION);
        return jobHasFinished;
    }

    const auto address = answer->mDownloadUrl.value_or (juce::String());

    if (! ZRTUpdateRules::isAcceptableDownloadAddress (address, ZRTServiceEndpoints::getApiBaseUrl (mProcessorInterface)))
    {
        // The address is server text, so it is escaped before it goes into the log line.
        _fail (version, forced, "unusable download address " + ZRTRequestLoggingHelpers::escapeServerText (address, 200).quoted());
        return jobHasFinished;
    }

    const auto installer = ZRTUpdateFiles::getInstallerFile (version);

    // An installer already complete on disk for this version skips the download; _complete repeats
    // the readiness check, and a rejection there still gives the user the retry issue.
    if (ZRTUpdateFiles::isInstallerReady (installer, version))
    {
        if (! _complete (installer, version, forced))
            _fail (version, forced, "the installer on disk cannot be used");

        return jobHasFinished;
    }

    // The download lands in a real folder below "Updates", never through a link.
    juce::String folderProblem;
    // makeVersionFolder can report a problem and still succeed; the problem is logged as a warning
    // either way, and only a false result stops the job.
    const bool haveFolder = ZRTUpdateFiles::makeVersionFolder (installer, folderProblem);

    if (folderProblem.isNotEmpty())
        mProcessorInterface->getLogStream() << ZRTLoggerStream::warn << "Installer download: " << folderProblem;

    if (! haveFolder)
    {
        _fail (version, forced, "no folder for the installer");
        return jobHasFinished;
    }

    ZRTDownloadRequest download ("Download Request", mProcessorInterface);
    download.initialize (address, installer.getFileName(), installer);
    download.mDownloadStallTimeoutMs = mDownloadStallTimeoutMs;

    bool completed = false;
    // The success callback stores _complete's result in the local flag, which is read after
    // processBlocking returns; a success outcome with a false flag means the file did not pass the
    // readiness check.
    download.mOnSuccess = [this, &completed, installer, version, forced] (const ZRTRequestResponse&)
    {
        completed = _complete (installer, version, forced);
    };

    ZRTUpdateOffers::post (mProcessorInterface, ZRTUpdateOffers::DOWNLOAD_STARTED_MESSAGE);
    const auto outcome = download.processBlocking();

    // A stop here skips only the failure path; if the success callback already ran, the install
    // offer stays queued.
    if (shouldExit())
        return jobHasFinished;

    if (! completed)
    {
        // An answer of 200 without a body leaves an empty file that nobody could install.
        if (outcome.isSuccess() && installer.existsAsFile() && installer.getSize() == 0)
            installer.deleteFile();

        // A success outcome that did not complete is reported as an empty installer; any other
        // outcome names its completion status.
        _fail (version, forced, outcome.isSuccess() ? juce::String ("the downloaded installer is empty")
                                                    : "the download ended with " + completionStatusToString (outcome.status));
    }

    return jobHasFinished;
}

// Readiness is checked before anything is posted, so a false result leaves the queue and
// notifications unchanged for _fail.
bool ZRTDownloadUpdateJob::_complete (const juce::File& installer, const juce::String& version, bool forced)
{
    if (! ZRTUpdateFiles::isInstallerReady (installer, version))
        return false;

    ZRTUpdateOffers::post (mProcessorInterface, ZRTUpdateOffers::DOWNLOAD_FINISHED_MESSAGE);
    // A forced install offer removes it itself; one that is no longer forced must not leave it.
    ZRTUpdateOffers::removeDownloadNotifications (mProcessorInterface);
    ZRTUpdateOffers::queueOffer (mProcessorInterface,
                                 std::make_shared<ZRTIssues::InstallNewVersion> (mProcessorInterface, installer, version, forced),
                                 version, true);
    mProcessorInterface->getLogStream() << ZRTLoggerStream::info << "Installer of version " << version << " ready: "
                                        << installer.getFullPathName();
    return true;
}

// Removes the download notifications before queueing the retry issue, which carries the version
// and forced flag chosen by the caller.
void ZRTDownloadUpdateJob::_fail (const juce::String& version, bool forced, const juce::String& reason)
{
    mProcessorInterface->getLogStream() << ZRTLoggerStream::warn << "Installer download failed: " << reason;

    ZRTUpdateOffers::removeDownloadNotifications (mProcessorInterface);
    ZRTUpdateOffers::queueOffer (mProcessorInterface,
                                 std::make_shared<ZRTIssues::DownloadNewVersionFailed> (mProcessorInterface, version, forced),
                                 version, true);
}
