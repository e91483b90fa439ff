// The notification popup of the real editor in a real window on the (virtual) display: open from
// the first paint when an issue cannot be skipped, at the editor's scale; opened later, it takes
// the keyboard focus onto its card; and the bell brings it back once the queue is empty.
#include "LiveEditorCapture.h"
#include "editor/EditorTestRig.h"
#include "host/DisplayCapture.h"

#include "definitions/ZRTInterfaceColors.h"
#include "editor/ZRTTopBarButtons.h"
#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTIssueNotification.h"
#include "support/GuiTestSupport.h"
#include "support/MessagePump.h"

namespace pellix::test
{
namespace
{
namespace Colors = ZRTInterfaceDefines::Colors;
} // namespace

TEST (IssuePopupWindow, AnUnskippableIssueIsOnScreenFromTheFirstPaintAtEveryScale)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
        << "no display: run this test under xvfb-run";

    EditorRig rig;
    auto notice = std::make_shared<ZRTIssues::Notification> (&rig.processor(), "Update In Progress", "Quit your DAW", "");
    rig.processor().getActionableIssueManager()->addActionableIssue (notice, false, true);

    for (const auto scale : { 1.0, 1.25 })
    {
        SCOPED_TRACE (scale);
        rig.settings().setSetting (ZRTGlobalInfoDefines::EDITOR_SCALE_FACTOR, scale);
        host::EditorWindow window;
        window.setEditor (std::unique_ptr<juce::AudioProcessorEditor> (rig.processor().createEditorIfNeeded()));
        auto* editor = dynamic_cast<PellixAudioProcessorEditor*> (window.getEditor());
        ASSERT_NE (editor, nullptr);

        // The card's backplate in the middle of the editor, near its top edge.
        const auto cardTop = juce::Point<int> (juce::roundToInt (373 * scale), juce::roundToInt (50 * scale));
        const auto image = captureWhenReady (window, 30000, [&] (const juce::Image& shown)
        {
            return pixelNear (shown, cardTop.x, cardTop.y, Colors::MONO_500, 10);
        });
        saveSnapshotIfRequested (image, "issue-popup-window-" + juce::String (scale));
        EXPECT_TRUE (pixelNear (image, cardTop.x, cardTop.y, Colors::MONO_500, 10));
        // Beside the card: the editor's background at the product view's rounded corner.
        EXPECT_TRUE (pixelNear (image, 0, 0, Colors::MONO_900, 4));

        auto& popup = editor->getMainView()->getActionableIssueView();
        EXPECT_TRUE (popup.isShowing());
        auto* card = popup.getShownPanel();
        ASSERT_NE (card, nullptr);
        EXPECT_EQ (card->getIssue(), notice);

        window.closeEditor();
    }

}

TEST (IssuePopupWindow, OpenedOverTheShowingEditorItTakesTheFocusAndTheBellBringsItBack)
{
    EditorRig rig;
    auto& issues = *rig.processor().getActionableIssueManager();
    host::EditorWindow window;
    window.setEditor (std::unique_ptr<juce::AudioProcessorEditor> (rig.processor().createEditorIfNeeded()));
    auto* editor = dynamic_cast<PellixAudioProcessorEditor*> (window.getEditor());
    ASSERT_NE (editor, nullptr);
    auto& popup = editor->getMainView()->getActionableIssueView();
    EXPECT_FALSE (popup.isVisible());

    ZRTTopBarNotificationButton bell (&rig.processor());
    bell.setTopLeftPosition (230, 2);
    editor->getMainView()->getContent()->addAndMakeVisible (bell);
    captureWhenReady (window, 30000, [] (const juce::Image&) { return true; });
    ASSERT_NE (window.getPeer(), nullptr);
    window.getPeer()->grabFocus();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window.getPeer()->isFocused(); }, 10000));

    // An issue that asks for the popup: it opens with the focus on the issue's card.
    const auto issue = std::make_shared<ZRTIssues::Notification> (&rig.processor(), "Saved", "Your preset was saved", "");
    issues.addActionableIssue (issue, true, true);
    ASSERT_TRUE (popup.isShowing());
    auto* card = popup.getShownPanel();
    ASSERT_NE (card, nullptr);
    EXPECT_EQ (card->getIssue(), issue);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return card->hasKeyboardFocus (false); }, 5000)) << "the card did not take the focus";

    // Resolved, the popup closes; the bell brings it back with the product's own card.
    MouseEvents::click (*card->getActionButtons().front(), { 10.0f, 10.0f });
    EXPECT_FALSE (popup.isVisible());
    EXPECT_EQ (issues.getNumIssues(), 0);
    MouseEvents::click (bell, { 12.0f, 12.0f });
    EXPECT_TRUE (popup.isShowing());
    EXPECT_EQ (popup.getShownPanel(), &popup.getFallbackPanel());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return popup.getFallbackPanel().isShowing(); }, 5000));

    editor->getMainView()->getContent()->removeChildComponent (&bell);
    window.closeEditor();
}
} // namespace pellix::test
