// The update check against a local service: what it asks, what it remembers, the files it writes
// below "Updates" and the offer it queues.
#include "services/UpdateTestHarness.h"

#include "core/ZRTGlobalInfo.h"
#include "core/ZRTVersionHelpers.h"
#include "services/ZRTIssueDownloadNewVersion.h"
#include "services/ZRTIssueInstallNewVersion.h"
#include "services/ZRTUpdateCheckJob.h"
#include "services/ZRTUpdateFiles.h"
#include "services/ZRTUpdateOffers.h"
#include "support/TestSupportFolder.h"

#include <nlohmann/json.hpp>

#include <atomic>

#include <unistd.h>

namespace
{
using namespace pellix::test;
using namespace ZRTIssues;


// Builds a latest-version answer with version, changelog and a fixed download URL. The forced key
// is added only when it is non-empty, so a default call has no last_forced_update_version at all.
std::string answerWith (const std::string& version, const std::string& forced = "", const std::string& changelog = "Notes")
{
    nlohmann::json answer { { "version", version }, { "changelog", changelog },
                            { "download_url_mac", "https://downloads.quorvel.example/Pellix.pkg" } };

    if (! forced.empty())
        answer["last_forced_update_version"] = forced;

    return answer.dump();
}

class UpdateCheckTest : public ::testing::Test
{
protected:
    TemporarySupportFolder mSupport;
    LocalHttpServer mServer;
    // Declared after mServer, so baseUrl() is read from a server that has already been
    // constructed.
    ScopedEnvironment mApi { "PELLIX_API_URL", mServer.baseUrl() };
    std::unique_ptr<UpdateTestHarness> mHarness = std::make_unique<UpdateTestHarness>();
    // Declared after mHarness, which it is constructed from.
    std::unique_ptr<MessageRecorder> mMessages
        = std::make_unique<MessageRecorder> (mHarness.get(), (juce::StringArray { "SHOW_ACTIONABLE_ISSUE_POPUP" }));

    // The recorder goes before the harness it listens to, and both go before the server and the
    // support folder, which the members destroy after TearDown.
    void TearDown() override
    {
        mMessages.reset();
        mHarness.reset();
    }

    void answer (const std::string& body, int status = 200)
    {
        mServer.setRoute (latestPath, ScriptedResponse::withStatus (status, body));
    }

    void runCheck()
    {
        // An ASSERT in a helper only leaves the helper, so a failed job does not stop the calling
        // test's later checks.
        ASSERT_TRUE (mHarness->runJob (std::make_shared<ZRTCheckForUpdateJob> (mHarness.get())));
    }

    juce::String setting (const char* key)
    {
        // "absent" is the fallback, so a setting that was never written reads as "absent".
        return mHarness->getGlobalInfo()->getSetting (juce::Identifier (key), "absent").toString();
    }

    juce::File versionFolder (const juce::String& version)
    {
        return mSupport.getRoot().getChildFile ("Pellix/Updates").getChildFile (version);
    }
};

TEST_F (UpdateCheckTest, ANewerVersionIsRememberedDescribedAndOffered)
{
    // The changelog mixes \n and \r\n; the file must hold \r\n throughout without doubling the one
    // that is already there.
    answer (answerWith ("1.4.0", "1.0.0", "Better chorus\nFewer bugs\r\nDone"));
    runCheck();

    const auto requests = mServer.requestsTo (latestPath);
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "GET");
    // Only product_version is sent, carrying the running version 1.3.0.
    EXPECT_EQ (requests[0].query, "product_version=1.3.0");
    EXPECT_EQ (requests[0].header ("User-Agent"), "Quorvel Audio Client/Pellix/1.3.0");

    EXPECT_EQ (setting ("LAST_KNOWN_VERSION"), "1.4.0");
    EXPECT_EQ (setting ("LAST_FORCED_VERSION"), "1.0.0");
    EXPECT_EQ (setting ("LAST_IGNORED_VERSION"), "absent");
    EXPECT_TRUE (settingsFileText (mSupport.getRoot()).contains ("LAST_KNOWN_VERSION=\"1.4.0\""));

    juce::MemoryBlock changelog;
    // Loaded as raw bytes so the line endings are compared exactly.
    ASSERT_TRUE (versionFolder ("1.4.0").getChildFile ("Changelog.txt").loadFileAsData (changelog));
    EXPECT_EQ (changelog.toString(), "Better chorus\r\nFewer bugs\r\nDone");
    // Only the changelog is present: the check itself downloads no installer.
    EXPECT_EQ (filesBelow (versionFolder ("1.4.0")), (juce::StringArray { "Changelog.txt" }));

    const auto offers = queuedIssuesOf<DownloadNewVersion> (mHarness->issues());
    ASSERT_EQ (offers.size(), 1u);
    EXPECT_EQ (offers[0]->mVersion, "1.4.0");
    EXPECT_FALSE (offers[0]->isForced());
    EXPECT_EQ (mHarness->issues().getNumIssues(), 1);
    EXPECT_EQ (mMessages->count ("SHOW_ACTIONABLE_ISSUE_POPUP"), 1) << "a version not known before pops up";
}

TEST_F (UpdateCheckTest, AMegabyteChangelogIsWrittenShortenedAndTheOfferStillComes)
{
    std::string changelog;

    // 10000 lines of about 100 bytes each, roughly 1 MB, well over the 262144-byte cap.
    for (int i = 0; i < 10000; ++i)
        changelog += "Fixed thing number " + std::to_string (i) + " " + std::string (80, 'x') + "\n";

    answer (answerWith ("1.4.0", "", changelog));
    runCheck();

    const auto file = versionFolder ("1.4.0").getChildFile ("Changelog.txt");
    // 256 * 1024 is the 262144 bytes named in the log line below. The kept part starts at the
    // text's start and ends with the added note.
    EXPECT_LE (file.getSize(), 256 * 1024);
    EXPECT_TRUE (file.loadFileAsString().startsWith ("Fixed thing number 0 x"));
    EXPECT_TRUE (file.loadFileAsString().endsWith ("\r\n[The release notes are longer; the rest is left out.]"));
    EXPECT_EQ (queuedIssuesOf<DownloadNewVersion> (mHarness->issues()).size(), 1u);
    EXPECT_EQ (logLinesContaining ("is longer than 262144 bytes and was shortened").size(), 1);
}

TEST_F (UpdateCheckTest, AVersionFolderThatIsALinkIsReplacedNotFollowed)
{
    const auto outside = mSupport.getRoot().getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    const auto victim = outside.getChildFile ("victim.txt");
    ASSERT_TRUE (victim.replaceWithText ("keep me"));
    ASSERT_TRUE (versionFolder ("1.4.0").getParentDirectory().createDirectory().wasOk());
    // Before the check, the version folder is made a symbolic link to a folder outside Updates.
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), versionFolder ("1.4.0").getFullPathName().toRawUTF8()), 0);

    answer (answerWith ("1.4.0", "", "Notes"));
    runCheck();

    EXPECT_EQ (victim.loadFileAsString(), "keep me") << "the sweep stays below Updates";
    EXPECT_FALSE (outside.getChildFile ("Changelog.txt").exists()) << "so does the changelog";
    // The link itself is replaced by a real folder.
    EXPECT_FALSE (versionFolder ("1.4.0").isSymbolicLink());
    EXPECT_EQ (filesBelow (versionFolder ("1.4.0")), (juce::StringArray { "Changelog.txt" }));
    EXPECT_EQ (queuedIssuesOf<DownloadNewVersion> (mHarness->issues()).size(), 1u);
}

TEST_F (UpdateCheckTest, TheSameOrAnOlderVersionOnlyWritesTheTwoSettings)
{
    const struct
    {
        const char* label;
        std::string body;
        const char* known;
        const char* forced;
    } cases[] = {
        { "same version", answerWith ("1.3.0"), "1.3.0", "0.0.0" },
        { "older version with a forced one", answerWith ("1.2.9", "1.0.0"), "1.2.9", "1.0.0" },
        { "same version without changelog", R"({"version":"1.3.0","last_forced_update_version":"1.1.0"})", "1.3.0", "1.1.0" },
    };

    for (const auto& c : cases)
    {
        TemporarySupportFolder support;
        // The recorder is cleared first, then the harness, in the same order as TearDown, and then
        // a fresh harness is built for this row.
        mMessages = nullptr;
        mHarness = nullptr;
        mHarness = std::make_unique<UpdateTestHarness>();
        // The file list must stay as it is, so no version folder or changelog is created for a
        // version that is not newer than 1.3.0.
        const auto before = filesBelow (support.getRoot());

        answer (c.body);
        runCheck();

        EXPECT_EQ (setting ("LAST_KNOWN_VERSION"), c.known) << c.label;
        EXPECT_EQ (setting ("LAST_FORCED_VERSION"), c.forced) << c.label;
        EXPECT_EQ (setting ("LAST_IGNORED_VERSION"), "absent") << c.label;
        EXPECT_EQ (mHarness->issues().getNumIssues(), 0) << c.label;

        auto after = filesBelow (support.getRoot());
        EXPECT_EQ (after, before) << c.label << ": only global.settings changed";

        // The harness is destroyed inside the loop so the next row starts afresh; mMessages is
        // already null, so the order TearDown keeps still holds.
        mHarness = nullptr;
    }
}

TEST_F (UpdateCheckTest, TheInstallerOnDiskIsOfferedForInstallAndStrayFilesGo)
{
    const auto folder = versionFolder ("1.4.0");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto installer = folder.getChildFile ("Pellix v1.4.0.pkg");
    ASSERT_TRUE (installer.replaceWithText ("downloaded package"));
    ASSERT_TRUE (folder.getChildFile ("Changelog.txt").replaceWithText ("old notes"));
    // A file the check does not recognise, which the sweep must remove.
    ASSERT_TRUE (folder.getChildFile ("partial.download").replaceWithText ("junk"));

    answer (answerWith ("1.4.0", "", "new notes"));
    runCheck();

    EXPECT_EQ (filesBelow (folder), (juce::StringArray { "Changelog.txt", "Pellix v1.4.0.pkg" }));
    EXPECT_EQ (folder.getChildFile ("Changelog.txt").loadFileAsString(), "new notes");
    EXPECT_EQ (installer.loadFileAsString(), "downloaded package");

    // An installer already on disk turns the offer into an install offer, and no download offer is
    // queued.
    const auto offers = queuedIssuesOf<InstallNewVersion> (mHarness->issues());
    ASSERT_EQ (offers.size(), 1u);
    EXPECT_EQ (offers[0]->getInstaller(), installer);
    EXPECT_EQ (offers[0]->getInstallerSize(), installer.getSize());
    EXPECT_TRUE (queuedIssuesOf<DownloadNewVersion> (mHarness->issues()).empty());
}

TEST_F (UpdateCheckTest, PopupOnlyForANewlyKnownVersionOrAForcedOne)
{
    const struct
    {
        const char* label;
        const char* known;
        const char* ignored;
        std::string body;
        bool popup;
        // Forced only when the answer's forced version is above the running 1.3.0: the rows show
        // that 1.3.1 forces and 1.3.0 does not.
        bool forced;
        // The expected result of shouldShowOnEditorConstruction is this field or forced, so an
        // ignored version keeps it false unless the offer is forced.
        bool showsOnEditor;
    } cases[] = {
        { "first check ever", nullptr, nullptr, answerWith ("1.4.0"), true, false, true },
        { "already known", "1.4.0", nullptr, answerWith ("1.4.0"), false, false, true },
        { "known and ignored", "1.4.0", "1.4.0", answerWith ("1.4.0"), false, false, false },
        { "newer than the ignored one", "1.4.0", "1.4.0", answerWith ("1.4.1"), true, false, true },
        { "forced although known", "1.4.0", "1.4.0", answerWith ("1.4.0", "1.3.1"), true, true, false },
        { "forced version equal to the running one", nullptr, nullptr, answerWith ("1.4.0", "1.3.0"), true, false, true },
    };

    for (const auto& c : cases)
    {
        TemporarySupportFolder support;
        mMessages = nullptr;
        mHarness = nullptr;
        mHarness = std::make_unique<UpdateTestHarness>();
        mMessages = std::make_unique<MessageRecorder> (mHarness.get(), (juce::StringArray { "SHOW_ACTIONABLE_ISSUE_POPUP" }));

        // nullptr leaves the setting absent, as on a first run.
        if (c.known != nullptr)
            mHarness->getGlobalInfo()->setSetting ("LAST_KNOWN_VERSION", juce::String (c.known));
        if (c.ignored != nullptr)
            mHarness->getGlobalInfo()->setSetting ("LAST_IGNORED_VERSION", juce::String (c.ignored));

        answer (c.body);
        runCheck();

        const auto offers = queuedIssuesOf<DownloadNewVersion> (mHarness->issues());
        ASSERT_EQ (offers.size(), 1u) << c.label;
        EXPECT_EQ (offers[0]->isForced(), c.forced) << c.label;
        EXPECT_EQ (mMessages->count ("SHOW_ACTIONABLE_ISSUE_POPUP"), c.popup ? 1 : 0) << c.label;
        EXPECT_EQ (mHarness->issues().shouldShowOnEditorConstruction(), c.showsOnEditor || c.forced) << c.label;

        mMessages = nullptr;
        mHarness = nullptr;
    }
}

TEST_F (UpdateCheckTest, AForcedOfferForANewerVersionReplacesTheQueuedOne)
{
    // A forced offer for 1.4.0 is already queued before the check runs.
    ZRTUpdateOffers::queueOffer (mHarness.get(), std::make_shared<DownloadNewVersion> (mHarness.get(), "1.4.0", true), "1.4.0", true);

    answer (answerWith ("1.5.0", "1.4.0"));
    runCheck();

    const auto offers = queuedIssuesOf<DownloadNewVersion> (mHarness->issues());
    ASSERT_EQ (offers.size(), 1u);
    EXPECT_EQ (offers[0]->mVersion, "1.5.0");
    EXPECT_TRUE (offers[0]->isForced());
    // A forced offer shows a single Download button.
    EXPECT_EQ (buttonTextsOf (*offers[0]), (juce::StringArray { "Download" }));
    // The message names the running version 1.3.0, which lies below the forced 1.4.0.
    EXPECT_EQ (offers[0]->getMessageToUser(), "Version 1.3.0 is unsupported.");
}

/** Records, for every change of the global settings tree, whether it came on the message thread. */
struct SettingsThreadProbe : juce::ValueTree::Listener
{
    // Counts each property change and whether it arrived off the message thread.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key) override
    {
        ++changes;
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++offThread;
        keys.add (key.toString());
    }

    // Atomic because pumpMessagesUntil's predicate reads changes while updates may come from other
    // threads; keys is read only after the listener is removed.
    std::atomic<int> changes { 0 };
    std::atomic<int> offThread { 0 };
    juce::StringArray keys;
};

TEST_F (UpdateCheckTest, SettingsAreWrittenOnTheMessageThread)
{
    SettingsThreadProbe probe;
    mHarness->getGlobalInfo()->getGlobalValueTree().addListener (&probe);

    answer (answerWith ("1.4.0", "1.2.0"));
    runCheck();
    // Waits for at least two changes, one for each setting, before the listener is removed.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return probe.changes.load() >= 2; }));

    mHarness->getGlobalInfo()->getGlobalValueTree().removeListener (&probe);
    EXPECT_EQ (probe.offThread.load(), 0);
    EXPECT_TRUE (probe.keys.contains ("LAST_KNOWN_VERSION"));
    EXPECT_TRUE (probe.keys.contains ("LAST_FORCED_VERSION"));
}

TEST_F (UpdateCheckTest, AFailedCheckChangesNothingAndQueuesNoConnectionIssue)
{
    // All three statuses share one fixture; since none may write anything, each iteration starts
    // from the same state.
    for (const int status : { 404, 500, 503 })
    {
        answer (answerWith ("1.4.0"), status);
        runCheck();

        EXPECT_EQ (setting ("LAST_KNOWN_VERSION"), "absent") << status;
        EXPECT_EQ (mHarness->issues().getNumIssues(), 0) << status << ": the check suppresses connection issues";
        EXPECT_FALSE (mSupport.getRoot().getChildFile ("Pellix/Updates/1.4.0").exists()) << status;
    }
}
} // namespace
