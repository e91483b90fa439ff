// The update road as the user walks it in the editor, against a local service: a real instance
// checks for updates, the popup opens with the offer and its notes, and pressing the cards'
// buttons downloads the installer, asks for confirmation and hands the installer to the
// (recording) platform launcher.
#include "editor/PellixAudioProcessorEditor.h"

#include "core/ZRTVersionHelpers.h"
#include "platform/ZRTPlatformLauncher.h"
#include "services/UpdateTestHarness.h"
#include "services/ZRTIssueDownloadNewVersion.h"
#include "services/ZRTIssueInstallNewVersion.h"
#include "services/ZRTUpdateCheckJob.h"
#include "shell/PellixAudioProcessor.h"
#include "support/GuiTestSupport.h"
#include "support/LocalHttpServer.h"
#include "support/MessagePump.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupportFolder.h"

#include <nlohmann/json.hpp>

namespace pellix::test
{
namespace
{
using namespace ZRTIssues;

const std::string installerPath = "/files/Pellix.pkg";

class UpdateChainThroughEditor : public ::testing::Test
{
protected:
    TemporarySupportFolder mSupport;
    LocalHttpServer mServer;
    ScopedEnvironment mApi { "PELLIX_API_URL", mServer.baseUrl() };
    ZRTPlatformLauncher::Recorder mLauncher;
    std::unique_ptr<PellixAudioProcessor> mProcessor;
    std::unique_ptr<PellixAudioProcessorEditor> mEditor;

    void TearDown() override
    {
        mEditor.reset();
        mProcessor.reset();
    }

    ZRTActionableIssueView& popup() { return mEditor->getMainView()->getActionableIssueView(); }

    /** The card shown now, once it is the card of an issue of type T. */
    template <typename T>
    ZRTActionableIssueView::Panel* waitForCardOf (int timeoutMs = 30000)
    {
        ZRTActionableIssueView::Panel* card = nullptr;
        pumpMessagesUntil ([&]
        {
            card = popup().getShownPanel();
            return card != nullptr && std::dynamic_pointer_cast<T> (card->getIssue()) != nullptr && popup().isVisible();
        }, timeoutMs);
        EXPECT_NE (card, nullptr);
        return card != nullptr && std::dynamic_pointer_cast<T> (card->getIssue()) != nullptr ? card : nullptr;
    }

    /** A service that offers version 1.4.0, with its notes and its installer. */
    void offerNewerVersion()
    {
        const auto answer = nlohmann::json { { "version", "1.4.0" },
                                             { "changelog", "1.4.0\nFaster voices\n  - smoother feedback\n1.3.5\nNew presets" },
                                             { "download_url_mac", mServer.urlFor (installerPath) },
                                             { "last_forced_update_version", "0.0.0" } };
        mServer.setRoute (latestPath, ScriptedResponse::withStatus (200, answer.dump()));
        mServer.setRoute (installerPath, ScriptedResponse::withStatus (200, std::string (200000, 'P')));
    }

    static juce::StringArray buttonTexts (ZRTActionableIssueView::Panel& card)
    {
        juce::StringArray texts;
        for (const auto& button : card.getActionButtons())
            texts.add (button->getButtonText());
        return texts;
    }

    static void pressButton (ZRTActionableIssueView::Panel& card, const juce::String& text)
    {
        for (const auto& button : card.getActionButtons())
            if (button->getButtonText() == text)
                return MouseEvents::click (*button, button->getLocalBounds().getCentre().toFloat());

        ADD_FAILURE() << "no button \"" << text << "\"";
    }
};
} // namespace

TEST_F (UpdateChainThroughEditor, ANewerVersionIsOfferedWithItsNotesDownloadedAndInstalledFromTheCards)
{
    offerNewerVersion();

    mProcessor = std::make_unique<PellixAudioProcessor>();
    auto& issues = *mProcessor->getActionableIssueManager();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! queuedIssuesOf<DownloadNewVersion> (issues).empty(); }, 30000));
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        return ! mProcessor->getThreadPoolManagerInterface()->anyActiveJobsMatchingType<ZRTCheckForUpdateJob>();
    }, 30000));
    // The check hands the version it learned to the message thread, which stores it; an editor
    // opened before that shows the offer once the message arrives (the next test).
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ZRTVersionHelpers::getLastKnownVersion (mProcessor.get()) == "1.4.0"; }, 30000));

    // The editor opens with the offer: a first sighting of a newer version asks to be shown.
    mEditor.reset (dynamic_cast<PellixAudioProcessorEditor*> (mProcessor->createEditor()));
    ASSERT_NE (mEditor, nullptr);
    EXPECT_TRUE (popup().isVisible());
    auto* offer = waitForCardOf<DownloadNewVersion>();
    ASSERT_NE (offer, nullptr);
    EXPECT_EQ (offer->getBounds(), juce::Rectangle<int> (163, 27, 420, 376));
    EXPECT_EQ (buttonTexts (*offer), (juce::StringArray { "Ignore", "Download" }));
    ASSERT_NE (offer->getChangelog(), nullptr);
    EXPECT_EQ (offer->getChangelog()->getBounds(), juce::Rectangle<int> (8, 164, 404, 165));

    // Painting the editor shows the stored notes: two headings, the body lines, the CR LF blanks.
    const auto image = renderComponent (*mEditor);
    saveSnapshotIfRequested (image, "editor-update-offer");
    const auto& notes = offer->getChangelog()->getChangelogComponent().textLayout;
    EXPECT_GE (notes.getNumLines(), 9) << "one laid-out line per stored line and blank, and the spacer";
    EXPECT_EQ (offer->getChangelog()->getChangelogComponent().getWidth(), 400);

    // Download: the offer goes, the installer arrives and the install offer opens the popup.
    pressButton (*offer, "Download");
    auto* install = waitForCardOf<InstallNewVersion>();
    ASSERT_NE (install, nullptr);
    EXPECT_EQ (buttonTexts (*install), (juce::StringArray { "Ignore", "Install" }));
    ASSERT_NE (install->getChangelog(), nullptr);
    EXPECT_EQ (install->getChangelog()->getVersion(), "1.4.0");
    const auto installer = mSupport.getRoot().getChildFile ("Pellix/Updates/1.4.0/Pellix v1.4.0.pkg");
    EXPECT_EQ (installer.getSize(), 200000);
    EXPECT_TRUE (queuedIssuesOf<DownloadNewVersion> (issues).empty());

    // Install asks once more; nothing is opened before the answer.
    pressButton (*install, "Install");
    auto* confirm = waitForCardOf<InstallNewVersionConfirm>();
    ASSERT_NE (confirm, nullptr);
    EXPECT_EQ (buttonTexts (*confirm), (juce::StringArray { "Cancel", "Continue" }));
    EXPECT_EQ (confirm->getChangelog(), nullptr);
    EXPECT_TRUE (mLauncher.getRequests().empty());

    pressButton (*confirm, "Continue");
    const auto opened = mLauncher.getRequests();
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0].arguments, (juce::StringArray { "xdg-open", installer.getFullPathName() }));

    auto* progress = waitForCardOf<ForcedVersionInstallerPopup>();
    ASSERT_NE (progress, nullptr);
    EXPECT_EQ (buttonTexts (*progress), (juce::StringArray { "Dismiss" }));
    pressButton (*progress, "Dismiss");
    EXPECT_EQ (issues.getNumIssues(), 0);
    EXPECT_FALSE (popup().isVisible());
}

// A busy message thread may not yet have heard of a finished check when the user opens the
// editor: the popup then opens with the offer as soon as the check's messages arrive.
TEST_F (UpdateChainThroughEditor, AnEditorOpenedBeforeTheCheckReachesTheMessageThreadShowsTheOfferWhenItDoes)
{
    offerNewerVersion();

    mProcessor = std::make_unique<PellixAudioProcessor>();
    auto& issues = *mProcessor->getActionableIssueManager();

    // No message is handled meanwhile: the check's messages all wait for the editor's thread.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 30000.0;
    while (queuedIssuesOf<DownloadNewVersion> (issues).empty() && juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::Thread::sleep (1);
    ASSERT_FALSE (queuedIssuesOf<DownloadNewVersion> (issues).empty());

    mEditor.reset (dynamic_cast<PellixAudioProcessorEditor*> (mProcessor->createEditor()));
    ASSERT_NE (mEditor, nullptr);
    auto* offer = waitForCardOf<DownloadNewVersion>();
    ASSERT_NE (offer, nullptr);
    EXPECT_TRUE (popup().isVisible());
    EXPECT_EQ (buttonTexts (*offer), (juce::StringArray { "Ignore", "Download" }));
}
} // namespace pellix::test
