// The update issues: their texts, buttons and flags, and what each button does to the queue, the
// remembered versions and the installer.
#include "services/UpdateTestHarness.h"

#include "core/ZRTVersionHelpers.h"
#include "platform/ZRTPlatformLauncher.h"
#include "services/ZRTIssueConnectionFailed.h"
#include "services/ZRTIssueDownloadFailed.h"
#include "services/ZRTIssueDownloadNewVersion.h"
#include "services/ZRTIssueIcons.h"
#include "services/ZRTIssueInstallNewVersion.h"
#include "services/ZRTInstallerDownloadJob.h"
#include "services/ZRTUpdateFiles.h"
#include "services/ZRTUpdateOffers.h"
#include "support/TestSupportFolder.h"

namespace
{
using namespace pellix::test;
using namespace ZRTIssues;

// One row per issue type and forced flag: a factory taking a processor interface, the three texts,
// button labels in display order, the icon and the two flags.
struct UpdateIssueCase
{
    const char* label;
    std::function<std::shared_ptr<IssueBase> (ZRTProcessorInterface*)> make;
    juce::String message;
    juce::String subMessage;
    juce::String prompt;
    juce::StringArray buttons;
    IssueBase::IconData icon;
    bool unskippable;
    bool changelog;
};

// Members initialise top to bottom, so the support folder and the environment override exist
// before the harness is built, and the recorder, built last, subscribes through the finished
// harness and is destroyed before it.
class UpdateIssuesTest : public ::testing::Test
{
protected:
    TemporarySupportFolder mSupport;
    ScopedEnvironment mApi { "PELLIX_API_URL", "" };
    UpdateTestHarness mHarness;
    MessageRecorder mMessages { &mHarness, { "HIDE_ACTIONABLE_ISSUE_POPUP", "ACTIONABLE_ISSUE_QUEUE_CHANGED",
                                             "SHOW_ACTIONABLE_ISSUE_POPUP" } };

    // Writes the installer where ZRTUpdateFiles expects it for this version, creating its folder
    // first; the default content is 13 bytes, the recorded size used by several confirm cases
    // below.
    juce::File makeInstaller (const juce::String& version, const juce::String& content = "package bytes")
    {
        const auto installer = ZRTUpdateFiles::getInstallerFile (version);
        EXPECT_TRUE (installer.getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (installer.replaceWithText (content));
        return installer;
    }

    // Stores both versions through the harness's global info, where editor-construction checks and
    // the Ignore button read and write them.
    void setVersions (const juce::String& known, const juce::String& ignored)
    {
        mHarness.getGlobalInfo()->setSetting ("LAST_KNOWN_VERSION", known);
        mHarness.getGlobalInfo()->setSetting ("LAST_IGNORED_VERSION", ignored);
    }
};

TEST_F (UpdateIssuesTest, TextsButtonsAndFlags)
{
    const auto installer = makeInstaller ("1.4.0");
    const auto urgentSmall = ZRTIssueIcons::urgentIconSmall();
    const auto bellSmall = ZRTIssueIcons::bellIconSmall();
    const juce::String ask = "What would you like to do?";

    // Forced variants keep only the forward button and most of them use the urgent icon; only the
    // download and install offers have a changelog, and the forced installer popup and the
    // download notification have no buttons at all.
    const UpdateIssueCase cases[] = {
        { "download", [] (auto* p) { return std::make_shared<DownloadNewVersion> (p, "1.4.0", false); }, "New update available",
          "Version 1.4.0 is ready to download.", ask, { "Ignore", "Download" }, bellSmall, false, true },
        { "forced download", [] (auto* p) { return std::make_shared<DownloadNewVersion> (p, "1.4.0", true); },
          "Version 1.3.0 is unsupported.", "Please download and install the new version.", ask, { "Download" }, urgentSmall, true,
          true },
        { "install", [&] (auto* p) { return std::make_shared<InstallNewVersion> (p, installer, "1.4.0", false); },
          "New update available", "Version 1.4.0 is ready to install.", ask, { "Ignore", "Install" }, bellSmall, false, true },
        { "forced install", [&] (auto* p) { return std::make_shared<InstallNewVersion> (p, installer, "1.4.0", true); },
          "Update required", "Please install the new version.", ask, { "Install" }, urgentSmall, true, true },
        { "confirm", [&] (auto* p) { return std::make_shared<InstallNewVersionConfirm> (p, installer, "1.4.0", false, 13); },
          "DAW Restart Required", "Please quit your DAW once installation begins.", ask, { "Cancel", "Continue" },
          ZRTIssueIcons::urgentIcon(), false, false },
        { "forced confirm", [&] (auto* p) { return std::make_shared<InstallNewVersionConfirm> (p, installer, "1.4.0", true, 13); },
          "DAW Restart Required", "Please quit your DAW once installation begins.", ask, { "Continue" }, ZRTIssueIcons::urgentIcon(),
          false, false },
        { "installer popup", [] (auto* p) { return std::make_shared<ForcedVersionInstallerPopup> (p, false); }, "Update In Progress",
          "Continue with installation after quitting your DAW.", "Please quit your DAW now.", { "Dismiss" },
          ZRTIssueIcons::bellIcon(), true, false },
        { "forced installer popup", [] (auto* p) { return std::make_shared<ForcedVersionInstallerPopup> (p, true); },
          "Update In Progress", "Continue with installation after quitting your DAW.", "Please quit your DAW now.", {},
          ZRTIssueIcons::urgentIcon(), true, false },
        { "download notification", [] (auto* p) { return std::make_shared<ForcedVersionDownloadNotification> (p); },
          "Download In Progress", "Please Wait", "", {}, ZRTIssueIcons::logoIcon(), true, false },
        { "download failed", [] (auto* p) { return std::make_shared<DownloadNewVersionFailed> (p, "1.4.0", false); },
          "Download failed", "Version 1.4.0 could not be downloaded.", "Please check your internet connection and try again.",
          { "Dismiss", "Retry" }, ZRTIssueIcons::urgentIcon(), false, false },
        { "forced download failed", [] (auto* p) { return std::make_shared<DownloadNewVersionFailed> (p, "1.4.0", true); },
          "Download failed", "Version 1.4.0 could not be downloaded.", "Please check your internet connection and try again.",
          { "Retry" }, ZRTIssueIcons::urgentIcon(), true, false },
    };

    for (const auto& c : cases)
    {
        auto issue = c.make (&mHarness);
        EXPECT_EQ (issue->getMessageToUser(), c.message) << c.label;
        EXPECT_EQ (issue->getSubMessageToUser(), c.subMessage) << c.label;
        EXPECT_EQ (issue->getPromptToUser(), c.prompt) << c.label;
        EXPECT_EQ (buttonTextsOf (*issue), c.buttons) << c.label;
        EXPECT_EQ (issue->getPanelIconData(), c.icon) << c.label;
        EXPECT_EQ (issue->isUnskippable(), c.unskippable) << c.label;
        EXPECT_EQ (issue->hasChangelog(), c.changelog) << c.label;
        // The hash string is the message plus the sub-message, so two issues with the same texts
        // count as equal.
        EXPECT_EQ (issue->getUniqueHashableString(), (c.message + c.subMessage).toStdString()) << c.label;
        // Every icon must be SVG markup.
        EXPECT_TRUE (juce::String (issue->getPanelIconData().first).startsWith ("<svg")) << c.label;
    }
}

TEST_F (UpdateIssuesTest, OffersShowOnEditorConstructionUntilTheKnownVersionIsIgnored)
{
    const auto installer = makeInstaller ("1.4.0");
    auto download = std::make_shared<DownloadNewVersion> (&mHarness, "1.4.0", false);
    auto install = std::make_shared<InstallNewVersion> (&mHarness, installer, "1.4.0", true);

    // An offer shows once a known version exists and it is not the ignored one: 1.4.0 over 0.0.0
    // shows, 1.4.0 over 1.4.0 hides, 1.5.0 over 1.4.0 shows, and 0.0.0 known shows nothing. The
    // offer's own version and forced flag play no part.
    const struct
    {
        const char* known;
        const char* ignored;
        bool shows;
    } cases[] = { { "1.4.0", "0.0.0", true }, { "1.4.0", "1.4.0", false }, { "1.5.0", "1.4.0", true }, { "0.0.0", "0.0.0", false } };

    for (const auto& c : cases)
    {
        setVersions (c.known, c.ignored);
        EXPECT_EQ (download->shouldShowOnEditorConstruction(), c.shows) << c.known << " / " << c.ignored;
        EXPECT_EQ (install->shouldShowOnEditorConstruction(), c.shows) << c.known << " / " << c.ignored;
    }
}

TEST_F (UpdateIssuesTest, IgnoreRemembersTheLastKnownVersionAndKeepsTheIssue)
{
    setVersions ("1.5.0", "0.0.0");
    const auto installer = makeInstaller ("1.4.0");

    // Runs the same steps for a download offer and an install offer, which must behave alike on
    // Ignore.
    for (std::shared_ptr<IssueBase> issue : { std::shared_ptr<IssueBase> (std::make_shared<DownloadNewVersion> (&mHarness, "1.4.0", false)),
                                              std::shared_ptr<IssueBase> (std::make_shared<InstallNewVersion> (&mHarness, installer, "1.4.0", false)) })
    {
        mHarness.issues().addActionableIssue (issue, false, true);
        // Set again after queuing, so the Ignore press starts from known 1.5.0 with nothing
        // ignored.
        setVersions ("1.5.0", "0.0.0");
        mMessages.clear();

        // Ignore returns false and stores the known 1.5.0, not the offer's 1.4.0. It hides the
        // popup once and leaves the issue queued but no longer shown on editor construction.
        EXPECT_FALSE (pressButton (mHarness.issues(), issue, "Ignore")) << issue->getMessageToUser();
        EXPECT_EQ (ZRTVersionHelpers::getLastIgnoredVersion (&mHarness), "1.5.0") << "the known version, not the issue's own";
        EXPECT_EQ (mMessages.count ("HIDE_ACTIONABLE_ISSUE_POPUP"), 1);
        EXPECT_TRUE (mHarness.issues().containsIssue (issue));
        EXPECT_FALSE (issue->shouldShowOnEditorConstruction());
        // Popped by hand so the next pass starts with an empty queue.
        mHarness.issues().popActionableIssue (issue);
    }
}

TEST_F (UpdateIssuesTest, InstallAsksAgainAndCancelPutsTheOfferBack)
{
    // 1.4.0 starts out ignored, to show that Install resets the ignored version to 0.0.0.
    setVersions ("1.4.0", "1.4.0");
    const auto installer = makeInstaller ("1.4.0");
    auto install = std::make_shared<InstallNewVersion> (&mHarness, installer, "1.4.0", false);
    mHarness.issues().addActionableIssue (install, true, true);

    EXPECT_TRUE (pressButton (mHarness.issues(), install, "Install"));
    EXPECT_EQ (ZRTVersionHelpers::getLastIgnoredVersion (&mHarness), "0.0.0");

    // Install replaces the offer with exactly one confirmation card.
    auto confirms = queuedIssuesOf<InstallNewVersionConfirm> (mHarness.issues());
    ASSERT_EQ (confirms.size(), 1u);
    EXPECT_TRUE (queuedIssuesOf<InstallNewVersion> (mHarness.issues()).empty());

    mMessages.clear();
    // Cancel hides the popup and puts back a non-forced install offer with both buttons, even
    // though nothing about the original offer is reused.
    EXPECT_TRUE (pressButton (mHarness.issues(), confirms[0], "Cancel"));
    EXPECT_EQ (mMessages.count ("HIDE_ACTIONABLE_ISSUE_POPUP"), 1);

    const auto back = queuedIssuesOf<InstallNewVersion> (mHarness.issues());
    ASSERT_EQ (back.size(), 1u);
    EXPECT_FALSE (back[0]->isForced());
    EXPECT_EQ (buttonTextsOf (*back[0]), (juce::StringArray { "Ignore", "Install" }));
    EXPECT_TRUE (queuedIssuesOf<InstallNewVersionConfirm> (mHarness.issues()).empty());
}

TEST_F (UpdateIssuesTest, ContinueOpensTheCheckedInstallerWithAnArgumentVector)
{
    for (const bool forced : { false, true })
    {
        // A fresh recorder for each pass, so each pass counts only its own launch.
        ZRTPlatformLauncher::Recorder launcher;
        const auto installer = makeInstaller ("1.4.0", "a complete package");
        // The recorded size equals the file's current size, so the installer passes the checks
        // that the next test breaks.
        auto confirm = std::make_shared<InstallNewVersionConfirm> (&mHarness, installer, "1.4.0", forced, installer.getSize());
        mHarness.issues().addActionableIssue (confirm, true, true);

        EXPECT_TRUE (pressButton (mHarness.issues(), confirm, "Continue"));

        const auto opened = launcher.getRequests();
        ASSERT_EQ (opened.size(), 1u);
        EXPECT_EQ (opened[0].kind, ZRTPlatformLauncher::Kind::Document);
        // The opener receives an argument vector, the program followed by the full path as a
        // separate item, not a joined command line.
        EXPECT_EQ (opened[0].arguments, (juce::StringArray { "xdg-open", installer.getFullPathName() }));

        const auto popups = queuedIssuesOf<ForcedVersionInstallerPopup> (mHarness.issues());
        ASSERT_EQ (popups.size(), 1u);
        EXPECT_EQ (popups[0]->isForced(), forced);
        // The follow-up popup copies the forced flag; the forced one has no button, the other has
        // one.
        EXPECT_EQ (buttonTextsOf (*popups[0]).size(), forced ? 0 : 1);

        // Empties the queue so the second pass starts clean.
        for (const auto& issue : mHarness.issues().getAllIssues())
            mHarness.issues().popActionableIssue (issue);
    }
}

TEST_F (UpdateIssuesTest, ContinueNeverLeavesACardWithoutButtons)
{
    struct Case
    {
        const char* label;
        std::function<juce::File()> prepare;
        std::optional<juce::int64> recordedSize;
        bool openerStarts;
        bool expectDownloadOffer;
        bool expectInstallOffer;
    };

    // The first four cases spoil the installer: missing, shorter than the recorded 13 bytes, empty
    // with a recorded size of 0 so only emptiness rejects it, or placed outside the installer
    // folder. Each one makes Continue offer a fresh download. In the last case the file is fine
    // but the opener fails, so the install offer comes back.
    const Case cases[] = {
        { "installer missing", [&] { auto f = ZRTUpdateFiles::getInstallerFile ("1.4.0"); f.deleteFile(); return f; }, 13, true,
          true, false },
        { "installer shorter than when offered", [&] { return makeInstaller ("1.4.0", "short"); }, 13, true, true, false },
        { "installer empty", [&] { return makeInstaller ("1.4.0", ""); }, 0, true, true, false },
        { "installer outside its folder", [&]
          {
              const auto outside = mSupport.getRoot().getChildFile ("Pellix v1.4.0.pkg");
              outside.replaceWithText ("package bytes");
              return outside;
          },
          13, true, true, false },
        { "opener cannot start", [&] { return makeInstaller ("1.4.0"); }, 13, false, false, true },
    };

    for (const auto& c : cases)
    {
        for (const bool forced : { false, true })
        {
            // The recorder's flag sets whether the opener reports a successful start.
            ZRTPlatformLauncher::Recorder launcher (c.openerStarts);
            const auto installer = c.prepare();
            auto confirm = std::make_shared<InstallNewVersionConfirm> (&mHarness, installer, "1.4.0", forced, *c.recordedSize);
            mHarness.issues().addActionableIssue (confirm, true, true);

            EXPECT_TRUE (pressButton (mHarness.issues(), confirm, "Continue")) << c.label;
            // The count reuses expectInstallOffer: only in the opener-fails case is a launch
            // attempted and recorded, even though it does not start.
            EXPECT_EQ (launcher.getRequests().size(), c.expectInstallOffer ? 1u : 0u) << c.label << ": only a ready installer is opened";

            // No case leaves the installer-in-progress popup, since no installer was started.
            EXPECT_TRUE (queuedIssuesOf<ForcedVersionInstallerPopup> (mHarness.issues()).empty()) << c.label;
            EXPECT_EQ (queuedIssuesOf<DownloadNewVersion> (mHarness.issues()).size(), c.expectDownloadOffer ? 1u : 0u) << c.label;
            EXPECT_EQ (queuedIssuesOf<InstallNewVersion> (mHarness.issues()).size(), c.expectInstallOffer ? 1u : 0u) << c.label;

            for (const auto& issue : mHarness.issues().getAllIssues())
            {
                // Every card left after Continue must show at least one button and name 1.4.0 as
                // its offered version, so a forced user always has a way forward.
                EXPECT_FALSE (buttonTextsOf (*issue).isEmpty()) << c.label << ": \"" << issue->getMessageToUser() << "\" has no button";
                EXPECT_EQ (ZRTUpdateOffers::offeredVersionOf (issue.get()).value_or ("none"), "1.4.0");
                mHarness.issues().popActionableIssue (issue);
            }
        }
    }
}

TEST_F (UpdateIssuesTest, ForcedInstallOfferRemovesEveryDownloadNotification)
{
    auto& issues = mHarness.issues();
    // A download notification and an unrelated connection issue are queued without being shown.
    issues.addActionableIssue (std::make_shared<ForcedVersionDownloadNotification> (&mHarness), false, false);
    issues.addActionableIssue (std::make_shared<ConnectionFailed> (&mHarness), false, false);
    ASSERT_EQ (queuedIssuesOf<ForcedVersionDownloadNotification> (issues).size(), 1u);

    const auto installer = makeInstaller ("1.4.0");
    // Constructing a non-forced offer, without queuing it, leaves the notification in place.
    auto notForced = std::make_shared<InstallNewVersion> (&mHarness, installer, "1.4.0", false);
    EXPECT_EQ (queuedIssuesOf<ForcedVersionDownloadNotification> (issues).size(), 1u) << "a skippable offer touches nothing";

    // Constructing a forced install offer removes every queued download notification; the offer
    // itself is not queued, so only the connection issue remains and the count is 1.
    auto forced = std::make_shared<InstallNewVersion> (&mHarness, installer, "1.4.0", true);
    EXPECT_TRUE (queuedIssuesOf<ForcedVersionDownloadNotification> (issues).empty());
    EXPECT_EQ (issues.getNumIssues(), 1);
}

TEST_F (UpdateIssuesTest, ANewerOfferReplacesOlderOnesAndAnOlderOneIsDropped)
{
    auto& issues = mHarness.issues();
    const auto installer = makeInstaller ("1.4.0");

    // Queues a forced 1.4.0 download offer and a 1.3.5 download failure as the older update
    // issues.
    ZRTUpdateOffers::queueOffer (&mHarness, std::make_shared<DownloadNewVersion> (&mHarness, "1.4.0", true), "1.4.0", true);
    ZRTUpdateOffers::queueOffer (&mHarness, std::make_shared<DownloadNewVersionFailed> (&mHarness, "1.3.5", false), "1.3.5", true);
    ASSERT_EQ (issues.getNumIssues(), 2);

    // Reads exactly like the queued forced offer; without the replacement it would be dropped as its equal.
    auto newer = std::make_shared<DownloadNewVersion> (&mHarness, "1.5.0", true);
    // The newer version removes both older update issues and becomes the active issue.
    ZRTUpdateOffers::queueOffer (&mHarness, newer, "1.5.0", true);

    auto offers = queuedIssuesOf<DownloadNewVersion> (issues);
    ASSERT_EQ (offers.size(), 1u);
    EXPECT_EQ (offers[0]->mVersion, "1.5.0");
    EXPECT_TRUE (queuedIssuesOf<DownloadNewVersionFailed> (issues).empty());
    EXPECT_EQ (issues.getActiveIssue(), std::static_pointer_cast<IssueBase> (newer));

    // 1.4.5 is older than the queued 1.5.0, so this offer is dropped.
    ZRTUpdateOffers::queueOffer (&mHarness, std::make_shared<DownloadNewVersion> (&mHarness, "1.4.5", true), "1.4.5", true);
    offers = queuedIssuesOf<DownloadNewVersion> (issues);
    ASSERT_EQ (offers.size(), 1u);
    EXPECT_EQ (offers[0]->mVersion, "1.5.0") << "an older forced offer does not replace a newer one";
}

TEST_F (UpdateIssuesTest, DownloadStartsTheJobAndShowsTheNotificationOnlyWhenForced)
{
    // 1.4.0 starts out ignored so that each pass shows Download resetting it to 0.0.0.
    setVersions ("1.4.0", "1.4.0");

    for (const bool forced : { false, true })
    {
        auto offer = std::make_shared<DownloadNewVersion> (&mHarness, "1.4.0", forced);
        mHarness.issues().addActionableIssue (offer, true, true);

        EXPECT_TRUE (pressButton (mHarness.issues(), offer, "Download"));
        EXPECT_EQ (ZRTVersionHelpers::getLastIgnoredVersion (&mHarness), "0.0.0");
        // Download removes the offer from the queue at once, before the job finishes.
        EXPECT_FALSE (mHarness.issues().containsIssue (offer));

        // Offline here: the job fails at once, takes the notification away and offers a retry.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! queuedIssuesOf<DownloadNewVersionFailed> (mHarness.issues()).empty(); }, 20000));
        // Also waits for the download job to leave the pools, so the next pass does not overlap
        // with it.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! mHarness.pools().anyActiveJobsMatchingType<ZRTDownloadUpdateJob>(); }, 20000));

        EXPECT_TRUE (queuedIssuesOf<ForcedVersionDownloadNotification> (mHarness.issues()).empty());
        const auto failed = queuedIssuesOf<DownloadNewVersionFailed> (mHarness.issues());
        ASSERT_EQ (failed.size(), 1u);
        EXPECT_EQ (failed[0]->mVersion, "1.4.0");
        EXPECT_EQ (failed[0]->isForced(), forced);
        // The failure becomes the active issue and keeps the offer's version and forced flag.
        EXPECT_EQ (mHarness.issues().getActiveIssue(), std::static_pointer_cast<IssueBase> (failed[0]));

        // Popped, and the versions reset, so the second pass starts from the same state.
        mHarness.issues().popActionableIssue (failed[0]);
        setVersions ("1.4.0", "1.4.0");
    }
}
} // namespace

// The issue popup shows release notes for an offer only; every other issue, update ones
// included, gets none, and a lone harness runs no installer download.
TEST_F (UpdateIssuesTest, OnlyTheOffersNameAVersionForReleaseNotes)
{
    const auto installer = makeInstaller ("1.4.0");

    struct Case
    {
        const char* what;
        std::shared_ptr<IssueBase> issue;
        std::optional<juce::String> version;
    };

    // Only the two offers report a version, each its own: the install offer passes 1.4.1 for a
    // 1.4.0 installer file, so the version comes from the offer, not from the file. A null issue
    // also gives no version.
    const Case cases[] = {
        { "download offer", std::make_shared<DownloadNewVersion> (&mHarness, "1.4.0", false), juce::String ("1.4.0") },
        { "install offer", std::make_shared<InstallNewVersion> (&mHarness, installer, "1.4.1", false), juce::String ("1.4.1") },
        { "install confirmation", std::make_shared<InstallNewVersionConfirm> (&mHarness, installer, "1.4.0", false, 13), std::nullopt },
        { "download failure", std::make_shared<DownloadNewVersionFailed> (&mHarness, "1.4.0", false), std::nullopt },
        { "download notification", std::make_shared<ForcedVersionDownloadNotification> (&mHarness), std::nullopt },
        { "no issue", nullptr, std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ZRTUpdateOffers::changelogVersionOf (c.issue.get()), c.version) << c.what;

    // No download job was started here, and a null interface is also answered false.
    EXPECT_FALSE (ZRTUpdateOffers::isInstallerDownloadRunning (&mHarness));
    EXPECT_FALSE (ZRTUpdateOffers::isInstallerDownloadRunning (nullptr));
}
