// The installer download against a local service: a complete download becomes the install offer;
// every failure tells the user, offers a retry, removes the "Download In Progress" card and
// leaves no file behind; a check of another instance never deletes a download in progress.
#include "services/UpdateTestHarness.h"

#include "services/ZRTInstallerDownloadJob.h"
#include "services/ZRTIssueConnectionFailed.h"
#include "services/ZRTIssueMaintenanceMode.h"
#include "services/ZRTIssueDownloadFailed.h"
#include "services/ZRTIssueDownloadNewVersion.h"
#include "services/ZRTIssueInstallNewVersion.h"
#include "services/ZRTUpdateCheckJob.h"
#include "services/ZRTUpdateFiles.h"
#include "support/TestSupportFolder.h"

#include <nlohmann/json.hpp>

namespace
{
using namespace pellix::test;
using namespace ZRTIssues;

// The route on which the local server serves the installer. Tests put mServer.urlFor of this path
// into the check's answer as the download address.
const std::string installerPath = "/files/Pellix.pkg";

// Builds the JSON body of the service's check answer. With the default forced value "0.0.0", a job
// started as forced still ends in an unforced install offer, because the service's answer decides.
std::string latestAnswer (const std::string& version, const std::string& url, const std::string& forced = "0.0.0")
{
    return nlohmann::json { { "version", version }, { "changelog", "Notes" }, { "download_url_mac", url },
                            { "last_forced_update_version", forced } }
        .dump();
}

// Members are built in declaration order. The support folder and the server come first, so
// PELLIX_API_URL already names the server when the harness is built. The message recorder is then
// attached to that harness.
class UpdateDownloadTest : public ::testing::Test
{
protected:
    TemporarySupportFolder mSupport;
    LocalHttpServer mServer;
    ScopedEnvironment mApi { "PELLIX_API_URL", mServer.baseUrl() };
    UpdateTestHarness mHarness;
    // Keeps only these three message names, in arrival order, so a test can compare the whole
    // sequence at once.
    MessageRecorder mMessages { &mHarness, { "INSTALLER_DOWNLOAD_STARTED", "INSTALLER_DOWNLOAD_FINISHED",
                                             "SHOW_ACTIONABLE_ISSUE_POPUP" } };
    // 300000 bytes of 'P'. The shortened and stalled responses below stop after 100000 and 50000
    // bytes of it, and a finished download is compared with it byte for byte.
    const std::string mPayload = std::string (300000, 'P');

    // Where downloads land: <support root>/Pellix/Updates, with one subfolder per version holding
    // files such as 1.4.0/Pellix v1.4.0.pkg.
    juce::File updatesFolder() const { return mSupport.getRoot().getChildFile ("Pellix/Updates"); }

    /** Runs a download job as the "Download" choice would, with a short stall limit. */
    void runDownload (const juce::String& offered, bool forced)
    {
        // A forced download is expected to start with the ForcedVersionDownloadNotification
        // already queued, as after pressing Download. The tests then check that the job takes it
        // away.
        if (forced)
            mHarness.issues().addActionableIssue (std::make_shared<ForcedVersionDownloadNotification> (&mHarness), false, false);

        auto job = std::make_shared<ZRTDownloadUpdateJob> (&mHarness, offered, forced);
        // Lowers the stall limit to 1.5 seconds. A response that pauses 120 seconds between chunks
        // is then judged stalled quickly instead of holding the test.
        job->mDownloadStallTimeoutMs = 1500;
        // runJob waits up to 60 seconds for the job. An ASSERT inside this void helper only leaves
        // the helper, so the calling test carries on after a failed run.
        ASSERT_TRUE (mHarness.runJob (job, 60000));
    }

    void clearQueue()
    {
        for (const auto& issue : mHarness.issues().getAllIssues())
            mHarness.issues().popActionableIssue (issue);
    }
};

TEST_F (UpdateDownloadTest, ACompleteDownloadBecomesTheInstallOffer)
{
    mServer.setRoute (latestPath, ScriptedResponse::withStatus (200, latestAnswer ("1.4.0", mServer.urlFor (installerPath))));
    mServer.setRoute (installerPath, ScriptedResponse::withStatus (200, mPayload));

    // Started as forced, but the answer's last forced version is "0.0.0". The offer is therefore
    // expected to be unforced, and the notification must still be removed.
    runDownload ("1.4.0", true);

    const auto installer = updatesFolder().getChildFile ("1.4.0/Pellix v1.4.0.pkg");
    EXPECT_TRUE (installer.loadFileAsString().toStdString() == mPayload) << "size " << installer.getSize();
    // Only the version folder and the final installer remain; no temporary download file is left
    // beside them.
    EXPECT_EQ (filesBelow (updatesFolder()), (juce::StringArray { "1.4.0/", "1.4.0/Pellix v1.4.0.pkg" }));
    EXPECT_EQ (mMessages.mNames, (juce::StringArray { "INSTALLER_DOWNLOAD_STARTED", "INSTALLER_DOWNLOAD_FINISHED",
                                                      "SHOW_ACTIONABLE_ISSUE_POPUP" }));

    const auto offers = queuedIssuesOf<InstallNewVersion> (mHarness.issues());
    ASSERT_EQ (offers.size(), 1u);
    EXPECT_EQ (offers[0]->getInstaller(), installer);
    EXPECT_FALSE (offers[0]->isForced()) << "the service's own answer decides";
    EXPECT_TRUE (queuedIssuesOf<ForcedVersionDownloadNotification> (mHarness.issues()).empty())
        << "an offer that is no longer forced must not leave the notification behind";
    EXPECT_EQ (mHarness.issues().getNumIssues(), 1);

    ASSERT_EQ (mServer.requestsTo (installerPath).size(), 1u);
    EXPECT_EQ (mServer.requestsTo (installerPath)[0].method, "GET");
}

TEST_F (UpdateDownloadTest, AnInstallerOnDiskIsOfferedWithoutDownloading)
{
    // Last forced version "1.3.1" makes this offer forced, unlike the default answer.
    mServer.setRoute (latestPath, ScriptedResponse::withStatus (200, latestAnswer ("1.4.0", mServer.urlFor (installerPath), "1.3.1")));
    // An installer already on disk at the path ZRTUpdateFiles gives for 1.4.0 is taken as
    // finished, whatever its content. So no request reaches the installer route and no STARTED
    // message is sent, but FINISHED still is.
    const auto installer = ZRTUpdateFiles::getInstallerFile ("1.4.0");
    ASSERT_TRUE (installer.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (installer.replaceWithText ("already here"));

    runDownload ("1.4.0", true);

    EXPECT_EQ (mServer.requestsTo (installerPath).size(), 0u);
    EXPECT_EQ (mMessages.count ("INSTALLER_DOWNLOAD_STARTED"), 0);
    EXPECT_EQ (mMessages.count ("INSTALLER_DOWNLOAD_FINISHED"), 1);
    const auto offers = queuedIssuesOf<InstallNewVersion> (mHarness.issues());
    ASSERT_EQ (offers.size(), 1u);
    EXPECT_TRUE (offers[0]->isForced());
    EXPECT_EQ (mHarness.issues().getNumIssues(), 1) << "the forced offer removed the notification";
}

TEST_F (UpdateDownloadTest, TheServicesNewestVersionIsDownloaded)
{
    mServer.setRoute (latestPath, ScriptedResponse::withStatus (200, latestAnswer ("1.5.0", mServer.urlFor (installerPath))));
    mServer.setRoute (installerPath, ScriptedResponse::withStatus (200, mPayload));

    // The job is asked for 1.4.0 but the service names 1.5.0. The version in the check's answer
    // decides which installer is fetched and offered.
    runDownload ("1.4.0", false);

    EXPECT_TRUE (updatesFolder().getChildFile ("1.5.0/Pellix v1.5.0.pkg").existsAsFile());
    const auto offers = queuedIssuesOf<InstallNewVersion> (mHarness.issues());
    ASSERT_EQ (offers.size(), 1u);
    EXPECT_EQ (offers[0]->mVersion, "1.5.0");
}

TEST_F (UpdateDownloadTest, EveryFailureIsToldWithARetryAndLeavesNoFile)
{
    // The check's answer, given the installer's address on the case's server and the forced version.
    using Answer = std::function<std::string (const std::string& url, const std::string& port, const std::string& forced)>;

    // One failure scenario. checkStatus is the check route's status. installer is the installer
    // route's response; when it is empty the route is never set. installerRequests is how many
    // requests that route must see.
    struct Case
    {
        const char* label;
        int checkStatus;
        Answer answer;
        std::optional<ScriptedResponse> installer;
        size_t installerRequests;
    };

    auto shortened = ScriptedResponse::withStatus (200, mPayload);
    // Sends 100000 of the 300000 bytes and then closes the connection.
    shortened.closeAfterBytes = 100000;
    auto stalled = ScriptedResponse::withStatus (200, mPayload);
    // Sends 50000 bytes and then waits 120 seconds before the next chunk, far past the 1.5-second
    // stall limit set on the job.
    stalled.trickleBytes = 50000;
    stalled.trickleIntervalMs = 120000;

    // Answer factories. fixed ignores every input and returns its body unchanged. latest fills the
    // case's url and forced version into an answer for the given version.
    const auto fixed = [] (std::string body) { return [body] (auto&, auto&, auto&) { return body; }; };
    const auto latest = [] (std::string version) { return [version] (auto& url, auto&, auto& forced) { return latestAnswer (version, url, forced); }; };
    const auto address = [] (std::string prefix, bool withPort)
    {
        return [prefix, withPort] (auto&, auto& port, auto& forced)
        {
            return latestAnswer ("1.4.0", prefix + (withPort ? ":" + port : std::string()) + installerPath, forced);
        };
    };

    // Every case asks the job for "1.4.0". Cases up to the https one must fail before any
    // installer request. The 404 case expects two requests to the installer route, and the last
    // three expect one each.
    const Case cases[] = {
        { "check answers 500", 500, latest ("1.4.0"), std::nullopt, 0 },
        { "check answer not JSON", 200, fixed ("<html>"), std::nullopt, 0 },
        { "check answer an array", 200, fixed ("[]"), std::nullopt, 0 },
        { "check answer an empty object", 200, fixed ("{}"), std::nullopt, 0 },
        { "version not newer", 200, latest ("1.3.0"), std::nullopt, 0 },
        { "version a path", 200, latest ("../../x"), std::nullopt, 0 },
        { "version with a dot-dot tail", 200, latest ("1.4.0/.."), std::nullopt, 0 },
        { "version a command", 200, latest ("$(touch x)"), std::nullopt, 0 },
        { "version too large", 200, latest ("99999999999.0.0"), std::nullopt, 0 },
        { "no download address", 200, [] (auto&, auto&, auto& forced)
          { return nlohmann::json { { "version", "1.4.0" }, { "last_forced_update_version", forced } }.dump(); },
          std::nullopt, 0 },
        { "download address a number", 200, [] (auto&, auto&, auto& forced)
          { return nlohmann::json { { "version", "1.4.0" }, { "download_url_mac", 5 }, { "last_forced_update_version", forced } }.dump(); },
          std::nullopt, 0 },
        { "relative download address", 200, address ("", false), std::nullopt, 0 },
        { "download address not http(s)", 200, address ("ftp://127.0.0.1", true), std::nullopt, 0 },
        { "http download on another loopback address", 200, address ("http://127.0.0.2", true), std::nullopt, 0 },
        { "https download that cannot connect", 200, address ("https://127.0.0.1", true), std::nullopt, 0 },
        { "installer missing on the server", 200, latest ("1.4.0"), ScriptedResponse::withStatus (404), 2 },
        { "installer shorter than announced", 200, latest ("1.4.0"), shortened, 1 },
        { "installer empty", 200, latest ("1.4.0"), ScriptedResponse::withStatus (200, ""), 1 },
        { "download stalls", 200, latest ("1.4.0"), stalled, 1 },
    };

    // The "version a command" case answers with "$(touch x)". If that text were ever run by a
    // shell, a file named x would appear in the working directory, so its existence is compared
    // before and after every case.
    const auto cwdMarker = juce::File::getCurrentWorkingDirectory().getChildFile ("x");
    const bool markerExisted = cwdMarker.exists();

    for (const auto& c : cases)
    {
        // Each case runs unforced and forced. The forced run also queues the notification first
        // and has the service name "1.3.1" as the last forced version.
        for (const bool forced : { false, true })
        {
            SCOPED_TRACE (std::string (c.label) + (forced ? " (forced)" : ""));
            LocalHttpServer server; // fresh records per case
            ScopedEnvironment api ("PELLIX_API_URL", server.baseUrl());
            // A new support folder for each run, so files left by one case cannot pass or spoil
            // the next case's file checks.
            TemporarySupportFolder support;
            UpdateTestHarness harness;

            // The answer gets this run's own address and port, and a forced version chosen to
            // match the run.
            const auto body = c.answer (server.urlFor (installerPath), std::to_string (server.port()), forced ? "1.3.1" : "0.0.0");
            server.setRoute (latestPath, ScriptedResponse::withStatus (c.checkStatus, body));
            if (c.installer)
                server.setRoute (installerPath, *c.installer);

            if (forced)
                harness.issues().addActionableIssue (std::make_shared<ForcedVersionDownloadNotification> (&harness), false, false);

            auto job = std::make_shared<ZRTDownloadUpdateJob> (&harness, "1.4.0", forced);
            job->mDownloadStallTimeoutMs = 1500;
            ASSERT_TRUE (harness.runJob (job, 60000));

            EXPECT_EQ (server.requestsTo (installerPath).size(), c.installerRequests);
            EXPECT_TRUE (queuedIssuesOf<ForcedVersionDownloadNotification> (harness.issues()).empty());
            EXPECT_TRUE (queuedIssuesOf<InstallNewVersion> (harness.issues()).empty());

            const auto failed = queuedIssuesOf<DownloadNewVersionFailed> (harness.issues());
            ASSERT_EQ (failed.size(), 1u);
            // The failure names the version the job was asked for, 1.4.0. This holds even when the
            // answer names another version, a malformed one or none.
            EXPECT_EQ (failed[0]->mVersion, "1.4.0");
            EXPECT_EQ (failed[0]->isForced(), forced);
            EXPECT_TRUE (buttonTextsOf (*failed[0]).contains ("Retry"));
            // The failure must be the issue currently shown, not merely one waiting in the queue.
            EXPECT_EQ (harness.issues().getActiveIssue(), std::static_pointer_cast<IssueBase> (failed[0]));
            // Besides it, only the request framework's own connection issue may stand.
            EXPECT_EQ (harness.issues().getNumIssues(),
                       1 + (int) queuedIssuesOf<ConnectionFailed> (harness.issues()).size()
                           + (int) queuedIssuesOf<MaintenanceMode> (harness.issues()).size());

            const auto files = filesBelow (support.getRoot().getChildFile ("Pellix/Updates"));
            // The version folder may be left behind empty, but neither the installer nor a
            // temporary file may remain.
            EXPECT_TRUE (files.isEmpty() || files == (juce::StringArray { "1.4.0/" })) << files.joinIntoString (", ");
            EXPECT_EQ (cwdMarker.exists(), markerExisted);
        }
    }
}

TEST_F (UpdateDownloadTest, RetryAfterAFailureDownloadsAgain)
{
    mServer.setRoute (latestPath, ScriptedResponse::withStatus (200, latestAnswer ("1.4.0", mServer.urlFor (installerPath), "1.3.1")));
    mServer.setRoute (installerPath, ScriptedResponse::withStatus (503));

    runDownload ("1.4.0", true);

    auto failed = queuedIssuesOf<DownloadNewVersionFailed> (mHarness.issues());
    ASSERT_EQ (failed.size(), 1u);
    EXPECT_EQ (buttonTextsOf (*failed[0]), (juce::StringArray { "Retry" }));

    // The route is switched before Retry is pressed, so the retried download succeeds.
    mServer.setRoute (installerPath, ScriptedResponse::withStatus (200, mPayload));
    EXPECT_TRUE (pressButton (mHarness.issues(), failed[0], "Retry"));
    EXPECT_EQ (queuedIssuesOf<ForcedVersionDownloadNotification> (mHarness.issues()).size(), 1u) << "the forced retry shows it again";

    // The retry runs on the harness's pools. Messages are pumped until the offer appears and then
    // until no download job is active, so the job's clean-up is finished before the checks.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! queuedIssuesOf<InstallNewVersion> (mHarness.issues()).empty(); }, 30000));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! mHarness.pools().anyActiveJobsMatchingType<ZRTDownloadUpdateJob>(); }, 30000));

    EXPECT_TRUE (queuedIssuesOf<ForcedVersionDownloadNotification> (mHarness.issues()).empty());
    EXPECT_TRUE (queuedIssuesOf<DownloadNewVersionFailed> (mHarness.issues()).empty());
    // The retried offer stays forced because the service still names "1.3.1" as the last forced
    // version.
    EXPECT_TRUE (queuedIssuesOf<InstallNewVersion> (mHarness.issues())[0]->isForced());
}

TEST_F (UpdateDownloadTest, AnotherInstancesCheckLeavesADownloadInProgressAlone)
{
    // 40000 bytes every 150 ms. The 300000-byte payload takes eight chunks, about a second, so the
    // download is still writing when the other instance checks.
    auto slow = ScriptedResponse::withStatus (200, mPayload);
    slow.trickleBytes = 40000;
    slow.trickleIntervalMs = 150;
    mServer.setRoute (latestPath, ScriptedResponse::withStatus (200, latestAnswer ("1.4.0", mServer.urlFor (installerPath))));
    mServer.setRoute (installerPath, slow);

    auto download = std::make_shared<ZRTDownloadUpdateJob> (&mHarness, "1.4.0", false);
    // processJob starts the download and returns, unlike runJob, so the test can act while it
    // runs.
    mHarness.pools().processJob (download, {}, {});

    const auto folder = updatesFolder().getChildFile ("1.4.0");
    // A single hidden temporary file matching ".Pellix v1.4.0_temp*.pkg" shows that the download
    // has started writing into the version folder.
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        return folder.findChildFiles (juce::File::findFiles, false, ".Pellix v1.4.0_temp*.pkg").size() == 1;
    }, 30000)) << "the download never started writing";

    {
        // A second harness stands in for another instance and checks against the same service
        // while the download runs.
        UpdateTestHarness otherInstance;
        ASSERT_TRUE (otherInstance.runJob (std::make_shared<ZRTCheckForUpdateJob> (&otherInstance)));
        // Either kind of offer is accepted, since the download may or may not have finished when
        // this check runs.
        EXPECT_EQ (queuedIssuesOf<DownloadNewVersion> (otherInstance.issues()).size()
                       + queuedIssuesOf<InstallNewVersion> (otherInstance.issues()).size(),
                   1u);
    }

    // Waits until the job has left the pools, then runs the messages it posted, so its install
    // offer is queued before it is counted.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! mHarness.pools().containsJob (download); }, 60000));
    ASSERT_TRUE (pumpPostedMessages());

    const auto installer = folder.getChildFile ("Pellix v1.4.0.pkg");
    EXPECT_TRUE (installer.loadFileAsString().toStdString() == mPayload) << "size " << installer.getSize();
    EXPECT_EQ (queuedIssuesOf<InstallNewVersion> (mHarness.issues()).size(), 1u);
    EXPECT_TRUE (queuedIssuesOf<DownloadNewVersionFailed> (mHarness.issues()).empty());
    // Changelog.txt comes from the other instance's check. The temporary file is gone and the
    // installer is whole.
    EXPECT_EQ (filesBelow (folder), (juce::StringArray { "Changelog.txt", "Pellix v1.4.0.pkg" }));
}
} // namespace
