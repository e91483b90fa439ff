#pragma once

#include "core/ZRTMessageNames.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

class ZRTProcessorInterface;

namespace ZRTIssues
{
class IssueBase;
}

/** What the update issues and the update jobs share: queuing an offer so that it replaces the
    offers of older versions, the "Ignore" choice, starting the installer download and handing
    a checked installer to the system. */
namespace ZRTUpdateOffers
{
inline const juce::String& HIDE_POPUP_MESSAGE = ZRTMessageNames::HideActionableIssuePopup;
inline const juce::String DOWNLOAD_STARTED_MESSAGE { "INSTALLER_DOWNLOAD_STARTED" };
inline const juce::String DOWNLOAD_FINISHED_MESSAGE { "INSTALLER_DOWNLOAD_FINISHED" };

/** The version an update issue (download or install offer, install confirmation, download
    failure) is about; nothing for any other issue. */
std::optional<juce::String> offeredVersionOf (const ZRTIssues::IssueBase* issue);

/** The version whose release notes `issue` shows: set only for the download and install offers
    (the issues that carry a changelog); nothing for any other issue. */
std::optional<juce::String> changelogVersionOf (ZRTIssues::IssueBase* issue);

/** Whether an installer download job is running on the instance's thread pool. Any thread. */
bool isInstallerDownloadRunning (ZRTProcessorInterface* processorInterface);

/** Queues `offer` (about `version`) with post-change, first removing every queued update issue
    about an older version. A forced offer reads the same whatever its version, so without this
    the queue would keep the older one and drop the newer as its equal. Any thread. */
void queueOffer (ZRTProcessorInterface* processorInterface, std::shared_ptr<ZRTIssues::IssueBase> offer,
                 const juce::String& version, bool showPopup);

/** Removes every queued "Download In Progress" notification. Any thread. */
void removeDownloadNotifications (ZRTProcessorInterface* processorInterface);

/** The "Ignore" choice of an offer: the last known version becomes the ignored one and the popup
    is asked to hide. Message thread (writes a global setting). */
void ignoreLatestVersion (ZRTProcessorInterface* processorInterface);

/** The "Download" choice (and its retry): clears the ignored version, shows the notification
    that a required download runs when `forced`, and starts a ZRTDownloadUpdateJob. Message
    thread. */
void startInstallerDownload (ZRTProcessorInterface* processorInterface, const juce::String& version, bool forced);

/** The "Continue" choice: when the installer is ready (ZRTUpdateFiles::isInstallerReady) shows
    the "Update In Progress" notification and opens the installer through the platform launcher
    (an argument vector, no shell). An installer that is not ready brings the download offer
    back; an opener that cannot start brings the install offer back, so the user is never left
    with a card without buttons. Message thread. */
void openInstaller (ZRTProcessorInterface* processorInterface, const juce::File& installer, const juce::String& version,
                    bool forced, std::optional<juce::int64> installerSize);

/** Posts `name` with four empty values on the instance's bus. Any thread. */
void post (ZRTProcessorInterface* processorInterface, const juce::String& name);
} // namespace ZRTUpdateOffers
