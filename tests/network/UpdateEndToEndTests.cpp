// The update road through whole processors against a local service: the check every processor
// runs once it is complete, the changelog and the offer, the download, the install questions and
// the installer handed to the (recording) launcher; and processors that go away mid-transfer.
#include "services/UpdateTestHarness.h"

#include "platform/ZRTPlatformLauncher.h"
#include "services/ZRTInstallerDownloadJob.h"
#include "services/ZRTIssueDownloadFailed.h"
#include "services/ZRTIssueDownloadNewVersion.h"
#include "services/ZRTIssueInstallNewVersion.h"
#include "services/ZRTUpdateCheckJob.h"
#include "shell/PellixAudioProcessor.h"
#include "shell/ProcessorTestHost.h"
#include "support/SignalHelpers.h"
#include "support/TestSupportFolder.h"

#include <nlohmann/json.hpp>

namespace
{
using namespace pellix::test;
using namespace ZRTIssues;

const std::string installerPath = "/files/Pellix.pkg";

// Unlike the download tests' version, forced has no default. The changelog has two lines, which
// the check writes to Changelog.txt with \r\n line ends.
std::string latestAnswer (const std::string& version, const std::string& url, const std::string& forced)
{
    return nlohmann::json { { "version", version }, { "changelog", "Faster voices\nNew presets" }, { "download_url_mac", url },
                            { "last_forced_update_version", forced } }
        .dump();
}

/** Waits until the processor's update check has asked the service `count` times and has ended. */
void waitForUpdateCheck (PellixAudioProcessor& processor, const LocalHttpServer& server, size_t count = 1)
{
    // Waiting for the request first means the check has surely begun. Otherwise the next wait, for
    // no active check job, could pass before the job was ever started.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return server.requestsTo (latestPath).size() >= count; }, 20000));
    auto* pools = processor.getThreadPoolManagerInterface();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! pools->anyActiveJobsMatchingType<ZRTCheckForUpdateJob>(); }, 30000));
    // What the check handed to the message thread before it ended arrives before this marker.
    ASSERT_TRUE (pumpPostedMessages());
}

// Pumps messages until an issue of type T is queued on the processor's manager and returns the
// first one. It returns nullptr once timeoutMs passes, so callers assert it is not null.
template <typename T>
std::shared_ptr<T> waitForIssue (PellixAudioProcessor& processor, int timeoutMs = 30000)
{
    std::shared_ptr<T> found;
    pumpMessagesUntil ([&]
    {
        const auto issues = queuedIssuesOf<T> (*processor.getActionableIssueManager());
        found = issues.empty() ? nullptr : issues.front();
        return found != nullptr;
    }, timeoutMs);
    return found;
}

// Runs one 256-sample stereo block at 48 kHz through the processor as a wrapper would, with left
// at 0.25 and right at -0.25. It returns whether every output sample is finite, showing that
// update work left audio processing working.
bool processesAudio (PellixAudioProcessor& processor)
{
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (2, 256);

    for (int i = 0; i < 256; ++i)
        block.setSample (0, i, 0.25f), block.setSample (1, i, -0.25f);

    processLikeAWrapper (processor, block);
    processor.releaseResources();

    return allFinite (block);
}

// mLauncher collects the launch requests the processor makes; tests read them through getRequests
// to see which installer would be opened.
class UpdateEndToEndTest : public ::testing::Test
{
protected:
    TemporarySupportFolder mSupport;
    LocalHttpServer mServer;
    ScopedEnvironment mApi { "PELLIX_API_URL", mServer.baseUrl() };
    ZRTPlatformLauncher::Recorder mLauncher;
    // 250000 bytes of 'I', compared byte for byte with the installer written to disk.
    const std::string mPayload = std::string (250000, 'I');

    // <support root>/Pellix/Updates/<version>, where the check writes Changelog.txt and the
    // download writes the installer.
    juce::File versionFolder (const juce::String& version) const
    {
        return mSupport.getRoot().getChildFile ("Pellix/Updates").getChildFile (version);
    }
};

TEST_F (UpdateEndToEndTest, ANewerVersionIsOfferedDownloadedAndOpenedAfterConfirmation)
{
    mServer.setRoute (latestPath, ScriptedResponse::withStatus (200, latestAnswer ("1.4.0", mServer.urlFor (installerPath), "0.0.0")));
    mServer.setRoute (installerPath, ScriptedResponse::withStatus (200, mPayload));

    // Building the processor starts its update check on its own; the test only waits for it.
    auto processor = std::make_unique<PellixAudioProcessor>();
    auto& issues = *processor->getActionableIssueManager();
    MessageRecorder messages (processor.get(), { "INSTALLER_DOWNLOAD_STARTED", "INSTALLER_DOWNLOAD_FINISHED" });
    waitForUpdateCheck (*processor, mServer);

    EXPECT_EQ (mServer.requestsTo (latestPath).size(), 1u) << "one check per processor";
    EXPECT_EQ (mServer.requestsTo (latestPath)[0].query, "product_version=1.3.0");
    // The two-line changelog is stored with \r\n line ends.
    EXPECT_EQ (versionFolder ("1.4.0").getChildFile ("Changelog.txt").loadFileAsString(), "Faster voices\r\nNew presets");
    // The offered version is also stored in the settings file.
    EXPECT_TRUE (settingsFileText (mSupport.getRoot()).contains ("1.4.0"));

    auto offer = waitForIssue<DownloadNewVersion> (*processor);
    ASSERT_NE (offer, nullptr);
    // An unforced offer gives the user both Ignore and Download.
    EXPECT_EQ (buttonTextsOf (*offer), (juce::StringArray { "Ignore", "Download" }));

    EXPECT_TRUE (pressButton (issues, offer, "Download"));
    auto install = waitForIssue<InstallNewVersion> (*processor);
    ASSERT_NE (install, nullptr);

    const auto installer = versionFolder ("1.4.0").getChildFile ("Pellix v1.4.0.pkg");
    EXPECT_EQ (install->getInstaller(), installer);
    EXPECT_TRUE (installer.loadFileAsString().toStdString() == mPayload) << "size " << installer.getSize();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return messages.mNames.size() == 2; }));
    EXPECT_EQ (messages.mNames, (juce::StringArray { "INSTALLER_DOWNLOAD_STARTED", "INSTALLER_DOWNLOAD_FINISHED" }));

    // Install only asks for confirmation, so the launcher must stay unused until Continue is
    // pressed.
    EXPECT_TRUE (pressButton (issues, install, "Install"));
    auto confirm = waitForIssue<InstallNewVersionConfirm> (*processor);
    ASSERT_NE (confirm, nullptr);
    EXPECT_TRUE (mLauncher.getRequests().empty()) << "nothing opens before the second answer";

    EXPECT_TRUE (pressButton (issues, confirm, "Continue"));
    const auto opened = mLauncher.getRequests();
    ASSERT_EQ (opened.size(), 1u);
    // The installer goes to xdg-open with its full path as the only other argument.
    EXPECT_EQ (opened[0].arguments, (juce::StringArray { "xdg-open", installer.getFullPathName() }));

    // After launching, a single-button popup follows, and the processor must still produce finite
    // audio.
    auto popup = waitForIssue<ForcedVersionInstallerPopup> (*processor);
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (buttonTextsOf (*popup), (juce::StringArray { "Dismiss" }));
    EXPECT_TRUE (processesAudio (*processor));
}

TEST_F (UpdateEndToEndTest, AForcedUpdateGoesThroughSingleButtonsAndRecoversFromAFailedDownload)
{
    auto shortened = ScriptedResponse::withStatus (200, mPayload);
    // Sends only 1000 of the 250000 bytes, so the first download fails.
    shortened.closeAfterBytes = 1000;
    // Last forced version 1.3.2 is above the running 1.3.0 reported in the check's query, so the
    // offer is forced.
    mServer.setRoute (latestPath, ScriptedResponse::withStatus (200, latestAnswer ("1.4.0", mServer.urlFor (installerPath), "1.3.2")));
    mServer.setRoute (installerPath, shortened);

    auto processor = std::make_unique<PellixAudioProcessor>();
    auto& issues = *processor->getActionableIssueManager();
    waitForUpdateCheck (*processor, mServer);

    auto offer = waitForIssue<DownloadNewVersion> (*processor);
    ASSERT_NE (offer, nullptr);
    EXPECT_TRUE (offer->isForced());
    // A forced offer leaves only Download; the user cannot ignore it.
    EXPECT_EQ (buttonTextsOf (*offer), (juce::StringArray { "Download" }));
    EXPECT_EQ (issues.getActiveIssue(), std::static_pointer_cast<IssueBase> (offer));

    EXPECT_TRUE (pressButton (issues, offer, "Download"));
    EXPECT_EQ (queuedIssuesOf<ForcedVersionDownloadNotification> (issues).size(), 1u);

    // The server cuts the installer short: the card without buttons goes, a retry is offered.
    auto failed = waitForIssue<DownloadNewVersionFailed> (*processor);
    ASSERT_NE (failed, nullptr);
    EXPECT_EQ (buttonTextsOf (*failed), (juce::StringArray { "Retry" }));
    EXPECT_TRUE (queuedIssuesOf<ForcedVersionDownloadNotification> (issues).empty());
    EXPECT_FALSE (versionFolder ("1.4.0").getChildFile ("Pellix v1.4.0.pkg").exists());

    // The route is switched before Retry, so the second download completes.
    mServer.setRoute (installerPath, ScriptedResponse::withStatus (200, mPayload));
    EXPECT_TRUE (pressButton (issues, failed, "Retry"));

    auto install = waitForIssue<InstallNewVersion> (*processor);
    ASSERT_NE (install, nullptr);
    EXPECT_TRUE (install->isForced());
    EXPECT_EQ (buttonTextsOf (*install), (juce::StringArray { "Install" }));
    // Waits rather than checking once, so the notification has time to be taken down.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return queuedIssuesOf<ForcedVersionDownloadNotification> (issues).empty(); }));

    EXPECT_TRUE (pressButton (issues, install, "Install"));
    auto confirm = waitForIssue<InstallNewVersionConfirm> (*processor);
    ASSERT_NE (confirm, nullptr);
    EXPECT_EQ (buttonTextsOf (*confirm), (juce::StringArray { "Continue" }));

    EXPECT_TRUE (pressButton (issues, confirm, "Continue"));
    ASSERT_EQ (mLauncher.getRequests().size(), 1u);
    auto popup = waitForIssue<ForcedVersionInstallerPopup> (*processor);
    ASSERT_NE (popup, nullptr);
    EXPECT_TRUE (buttonTextsOf (*popup).isEmpty()) << "a forced install asks the user to quit";
    EXPECT_TRUE (processesAudio (*processor));
}

TEST_F (UpdateEndToEndTest, TheSameOrAnOlderVersionOnlyWritesTheRememberedVersions)
{
    // Versions equal to or older than the running 1.3.0 bring no offer. The check only stores the
    // versions in the settings file.
    for (const auto* version : { "1.3.0", "1.2.0" })
    {
        SCOPED_TRACE (version);
        // Each pass gets its own support folder and server, so the settings and request counts
        // start empty.
        TemporarySupportFolder support;
        LocalHttpServer server;
        ScopedEnvironment api ("PELLIX_API_URL", server.baseUrl());
        server.setRoute (latestPath, ScriptedResponse::withStatus (200, latestAnswer (version, server.urlFor (installerPath), "1.1.0")));

        auto processor = std::make_unique<PellixAudioProcessor>();
        waitForUpdateCheck (*processor, server);

        const auto settings = juce::parseXML (settingsFileText (support.getRoot()));
        ASSERT_NE (settings, nullptr);
        EXPECT_EQ (settings->getStringAttribute ("LAST_KNOWN_VERSION"), version);
        EXPECT_EQ (settings->getStringAttribute ("LAST_FORCED_VERSION"), "1.1.0");
        // No version was ignored, so that attribute is never written.
        EXPECT_FALSE (settings->hasAttribute ("LAST_IGNORED_VERSION"));
        EXPECT_FALSE (support.getRoot().getChildFile ("Pellix/Updates").getChildFile (version).exists());
        EXPECT_EQ (processor->getActionableIssueManager()->getNumIssues(), 0);
        EXPECT_EQ (server.requestsTo (installerPath).size(), 0u);
        EXPECT_TRUE (processesAudio (*processor));
    }
}

TEST_F (UpdateEndToEndTest, AProcessorGoingAwayStopsItsCheckAndItsDownloadWithoutTraces)
{
    // The check is held by the service: destruction stops it and nothing is written afterwards.
    {
        // Headers are held back for 120 seconds, so the processor is destroyed while its check
        // request is still open.
        auto held = ScriptedResponse::withStatus (200, latestAnswer ("1.4.0", mServer.urlFor (installerPath), "0.0.0"));
        held.delayBeforeHeadersMs = 120000;
        mServer.setRoute (latestPath, held);

        auto processor = std::make_unique<PellixAudioProcessor>();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return mServer.requestsTo (latestPath).size() == 1; }, 20000));
        // The processor is destroyed mid-request, then messages are pumped briefly so that
        // anything it posted would already have run before the checks.
        processor.reset();
        pumpMessagesFor (100);

        // Once the processor is gone, neither the known version nor the version folder gets
        // written.
        EXPECT_FALSE (settingsFileText (mSupport.getRoot()).contains ("LAST_KNOWN_VERSION"));
        EXPECT_FALSE (versionFolder ("1.4.0").exists());
    }

    // The download stalls: destruction stops it and leaves neither the installer nor a temporary.
    {
        mServer.setRoute (latestPath, ScriptedResponse::withStatus (200, latestAnswer ("1.4.0", mServer.urlFor (installerPath), "0.0.0")));
        // 40000 bytes and then a 120-second pause, so the download is still running, unfinished,
        // when the processor is destroyed.
        auto stalled = ScriptedResponse::withStatus (200, mPayload);
        stalled.trickleBytes = 40000;
        stalled.trickleIntervalMs = 120000;
        mServer.setRoute (installerPath, stalled);

        auto processor = std::make_unique<PellixAudioProcessor>();
        auto offer = waitForIssue<DownloadNewVersion> (*processor);
        ASSERT_NE (offer, nullptr);
        EXPECT_TRUE (pressButton (*processor->getActionableIssueManager(), offer, "Download"));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return mServer.requestsTo (installerPath).size() == 1; }, 20000));
        // Confirms that a download job is active, so the destruction below really interrupts a
        // transfer.
        ASSERT_TRUE (processor->getThreadPoolManagerInterface()->anyActiveJobsMatchingType<ZRTDownloadUpdateJob>());

        processor.reset();
        pumpMessagesFor (100);

        // Only the check's changelog remains: no installer and no temporary file.
        EXPECT_EQ (filesBelow (versionFolder ("1.4.0")), (juce::StringArray { "Changelog.txt" }));
    }
}
} // namespace
