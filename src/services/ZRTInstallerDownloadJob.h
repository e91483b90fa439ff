#pragma once

#include "core/ZRTThreadPoolJobBase.h"
#include "services/ZRTRequestBase.h"
#include "core/ZRTProcessorAccess.h"

/** The installer download that the "Download" choice of an update offer starts: asks the service
    once more for the latest version, downloads that version's installer into its folder below
    "Updates" and queues the install offer.

    The service's version must be acceptable and newer than the running one, and the download
    address an absolute https address (ZRTUpdateRules). Every way it can end short of the install
    offer, other than the processor going away, removes the "Download In Progress" notification
    and tells the user with a ZRTIssues::DownloadNewVersionFailed that offers a retry. */
class ZRTDownloadUpdateJob : public ZRTThreadPoolJobBase,
                             public ZRTProcessorAccess
{
public:
    static inline const juce::String JOB_NAME { "Update Job" };

    /** `offeredVersion` and `offeredForced` describe the offer that started the download; they
        name the failure when the service does not answer. */
    ZRTDownloadUpdateJob (ZRTProcessorInterface* processorInterface, juce::String offeredVersion = {},
                          bool offeredForced = false);
    ~ZRTDownloadUpdateJob() override;

    /** Pool thread: the download. Always jobHasFinished. */
    JobStatus runJob() override;

    /** How long the transfer may make no progress before it is given up. Set before the job
        runs. */
    int mDownloadStallTimeoutMs = ZRTRequestBase::kDownloadStallTimeoutMs;

private:
    /** The download's completion: posts INSTALLER_DOWNLOAD_FINISHED and queues the install offer.
        False (nothing posted or queued) when the installer is not usable after all. */
    bool _complete (const juce::File& installer, const juce::String& version, bool forced);
    void _fail (const juce::String& version, bool forced, const juce::String& reason);

    const juce::String mOfferedVersion;
    const bool mOfferedForced;

    JUCE_DECLARE_NON_COPYABLE (ZRTDownloadUpdateJob)
};
