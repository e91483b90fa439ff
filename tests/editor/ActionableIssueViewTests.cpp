// The notification popup over the real issue queue: which card shows, the navigator, the card
// sizes and layouts, the buttons and their actions, and when the popup opens and closes.
#include "editor/IssueViewTestRig.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "services/ZRTIssueDownloadNewVersion.h"
#include "services/ZRTIssueInstallNewVersion.h"
#include "services/ZRTIssueNotification.h"
#include "services/ZRTUpdateOffers.h"
#include "support/GuiTestSupport.h"
#include "ui/foundation/styles/ZRTBS_ActionableIssuePanelButton.h"

namespace pellix::test
{
namespace
{
namespace Colors = ZRTInterfaceDefines::Colors;
namespace Fonts = ZRTInterfaceDefines::Fonts;
using ButtonDescription = ZRTIssues::IssueBase::ButtonDescription;

// Message names that rig.post delivers to the view: the first opens the popup, and the second
// makes the view update its cards from the queue.
const juce::String kShow { "SHOW_ACTIONABLE_ISSUE_POPUP" };
const juce::String kQueueChanged { "ACTIONABLE_ISSUE_QUEUE_CHANGED" };

// Clicks at the component's centre, in its own coordinates.
void click (juce::Component& component)
{
    MouseEvents::click (component, component.getLocalBounds().getCentre().toFloat());
}
} // namespace

TEST (ActionableIssueView, TheNavigatorStepsThroughTheQueueAndWrapsAround)
{
    IssueViewRig rig;
    const auto first = rig.queue ("First");
    rig.queue ("Second");
    rig.queue ("Third");
    auto& view = rig.buildView();
    const auto queue = rig.issues.getAllIssues();
    ASSERT_EQ (queue.size(), 3u);
    ASSERT_EQ (view.getPanels().size(), 3u) << "one card per issue";

    // Checks which issue the shown card holds, its position text and both arrows, and that exactly
    // one card is visible, counting the fallback card.
    const auto expectShowing = [&] (size_t index, const char* position)
    {
        EXPECT_EQ (rig.shown().getIssue(), queue[index]);
        EXPECT_EQ (rig.shown().getNavigator().getPositionText(), position);
        EXPECT_TRUE (rig.shown().getNavigator().getLeftArrow().isVisible());
        EXPECT_TRUE (rig.shown().getNavigator().getRightArrow().isVisible());

        // Exactly one card shows.
        int visible = view.getFallbackPanel().isVisible() ? 1 : 0;
        for (const auto& panel : view.getPanels())
            visible += panel->isVisible() ? 1 : 0;
        EXPECT_EQ (visible, 1);
    };

    EXPECT_EQ (queue[0], first);
    expectShowing (0, "1/3");
    click (rig.shown().getNavigator().getRightArrow());
    expectShowing (1, "2/3");
    click (rig.shown().getNavigator().getLeftArrow());
    expectShowing (0, "1/3");
    // Left from the first card wraps around to the last; the right click below wraps from the last
    // back to the first.
    click (rig.shown().getNavigator().getLeftArrow());
    expectShowing (2, "3/3");
    click (rig.shown().getNavigator().getRightArrow());
    expectShowing (0, "1/3");

    // Navigating never opens the popup or drops a card.
    EXPECT_FALSE (view.isVisible());
    EXPECT_EQ (view.getPanels().size(), 3u);
}

TEST (ActionableIssueView, ASingleIssueHasNeitherArrowsNorAPosition)
{
    IssueViewRig rig;
    rig.queue ("Only");
    rig.buildView();

    auto& navigator = rig.shown().getNavigator();
    EXPECT_TRUE (navigator.isVisible());
    EXPECT_FALSE (navigator.getLeftArrow().isVisible());
    EXPECT_FALSE (navigator.getRightArrow().isVisible());
    EXPECT_EQ (navigator.getPositionText(), "");
    // With a single issue the navigator keeps its bounds but shows nothing: no arrows, empty
    // position text, and a fully transparent render.
    EXPECT_EQ (navigator.getBounds(), juce::Rectangle<int> (8, 4, 39, 16));
    EXPECT_TRUE (isFullyTransparent (renderComponent (navigator)));

    // A second issue brings the arrows to every card.
    rig.queue ("Another");
    // The card already built is updated in place, with the arrows at both ends of the 39-pixel
    // navigator: the left at x 0, the right at x 31.
    EXPECT_TRUE (navigator.getLeftArrow().isVisible());
    EXPECT_EQ (navigator.getLeftArrow().getBounds(), juce::Rectangle<int> (0, 3, 7, 11));
    EXPECT_EQ (navigator.getRightArrow().getBounds(), juce::Rectangle<int> (31, 3, 7, 11));
    EXPECT_EQ (navigator.getPositionText(), "1/2");
}

TEST (ActionableIssueView, ACardWhoseActionStillRunsSurvivesUntilTheNextUpdate)
{
    IssueViewRig rig;
    rig.buildView();
    std::weak_ptr<ScriptedIssue> self;
    bool cardAliveDuringAction = false;

    // The lambda is built before the issue exists, so it reads self by reference when the button
    // runs; self is filled in just below.
    const auto issue = rig.queue ("Resolves itself", { ButtonDescription { "Resolve", [&]
    {
        // The queue changes under the running action: the update it causes must keep the card.
        rig.issues.popActionableIssue (self.lock());
        cardAliveDuringAction = rig.view->getPanelFor (self.lock().get()) != nullptr;
        return true;
    } } });
    self = issue;
    rig.queue ("Next");

    auto* card = rig.view->getPanelFor (issue.get());
    ASSERT_NE (card, nullptr);
    ASSERT_EQ (rig.view->getShownPanel(), card);
    // Runs the lambda above, which takes its own issue off the queue while the click is still
    // being handled.
    click (*card->getActionButtons().front());

    EXPECT_TRUE (cardAliveDuringAction);
    EXPECT_FALSE (rig.issues.containsIssue (issue));
    ASSERT_NE (rig.view->getPanelFor (issue.get()), nullptr) << "deleted by an update while its button ran";
    // After the action the card is idle and hidden, but the view still owns it.
    EXPECT_FALSE (rig.view->getPanelFor (issue.get())->isBusy());
    EXPECT_FALSE (rig.view->getPanelFor (issue.get())->isVisible());
    EXPECT_EQ (rig.shown().getIssue()->getMessageToUser(), "Next");

    // The next queue-changed message is what drops the card, leaving only the one for Next.
    rig.post (kQueueChanged);
    EXPECT_EQ (rig.view->getPanelFor (issue.get()), nullptr);
    EXPECT_EQ (rig.view->getPanels().size(), 1u);
}

TEST (ActionableIssueView, AResolvingActionTakesTheIssueOffAndShowsTheNextOneAFailingOneKeepsIt)
{
    IssueViewRig rig;
    int presses = 0;
    const auto stays = rig.queue ("Stays", { ButtonDescription { "Keep", [&] { ++presses; return false; } } });
    // This issue is queued with the fourth argument set, the same form the last test uses to open
    // the popup; after the show message it is expected to be the card shown.
    rig.queue ("Goes", { ButtonDescription { "Later", [] { return false; } }, ButtonDescription { "Done", [] { return true; } } },
               false, true);
    auto& view = rig.buildView();
    rig.post (kShow);
    ASSERT_EQ (rig.shown().getIssue()->getMessageToUser(), "Goes");

    // An action returning false leaves its issue queued and its card shown.
    click (*rig.actionButton ("Later"));
    EXPECT_EQ (rig.issues.getNumIssues(), 2);
    EXPECT_EQ (rig.shown().getIssue()->getMessageToUser(), "Goes");

    // An action returning true takes its issue off, and the next issue's card shows with the popup
    // still open.
    click (*rig.actionButton ("Done"));
    EXPECT_EQ (rig.issues.getNumIssues(), 1);
    EXPECT_EQ (rig.shown().getIssue(), stays);
    EXPECT_TRUE (view.isVisible());

    click (*rig.actionButton ("Keep"));
    EXPECT_EQ (presses, 1);
    EXPECT_EQ (rig.shown().getIssue(), stays);
    EXPECT_TRUE (view.isVisible());

    // The last issue resolved: the popup closes by itself.
    rig.issues.popActionableIssue (stays);
    EXPECT_FALSE (view.isVisible());
    // With no issues left, the fallback card becomes the shown panel.
    EXPECT_EQ (view.getShownPanel(), &view.getFallbackPanel());
}

TEST (ActionableIssueView, AnEmptyQueueOpenedByTheShowMessageGivesTheProductsOwnCard)
{
    IssueViewRig rig;
    auto& view = rig.buildView();
    EXPECT_FALSE (view.isVisible());

    rig.post (kShow);

    ASSERT_TRUE (view.isVisible());
    auto& card = view.getFallbackPanel();
    EXPECT_EQ (view.getShownPanel(), &card);
    EXPECT_EQ (card.getBounds(), juce::Rectangle<int> (207, 45, 332, 340));
    EXPECT_EQ (card.getDefaultTitle(), "Pellix v1.3.0");
    EXPECT_EQ (card.getDefaultStatus(), "You're up to date!");
    EXPECT_EQ (card.getNavigator().getPositionText(), "");
    EXPECT_EQ (card.getChangelog(), nullptr);
    ASSERT_EQ (card.getActionButtons().size(), 1u);
    EXPECT_EQ (card.getActionButtons()[0]->getButtonText(), "Close");
    EXPECT_EQ (card.getActionButtons()[0]->getBounds(), juce::Rectangle<int> (1, 300, 330, 39));
    EXPECT_TRUE (card.getCloseButton().isVisible());

    // The card at twice the size: its backplate, the dot field in MONO_900 under the status and
    // the dimmed editor around it.
    const auto image = renderComponent (card, 2.0f);
    saveSnapshotIfRequested (image, "issue-view-fallback-card");
    // Points are in card pixels; at scale 2 each maps to the image pixel at twice its coordinate,
    // less one.
    for (const auto& dot : { juce::Point<int> (129, 229), juce::Point<int> (201, 241), juce::Point<int> (165, 233) })
        EXPECT_TRUE (pixelNear (image, dot.x * 2 - 1, dot.y * 2 - 1, Colors::MONO_900, 4)) << dot.toString();
    EXPECT_FALSE (pixelNear (image, 131 * 2 - 1, 231 * 2 - 1, Colors::MONO_900, 20)) << "between the dots";
    const auto whole = renderComponent (view);
    // A pixel of the whole view, outside the card, must be MONO_900 at alpha 0x80.
    EXPECT_TRUE (pixelNear (whole, 20, 20, Colors::MONO_900.withAlpha ((juce::uint8) 0x80), 3));

    // Close hides the popup, and the queue stays empty.
    click (*card.getActionButtons()[0]);
    EXPECT_FALSE (view.isVisible());
    EXPECT_EQ (rig.issues.getNumIssues(), 0);
}

TEST (ActionableIssueView, AnUnskippableIssueOffersNoWayPastIt)
{
    IssueViewRig rig;
    rig.queue ("Skippable");
    const auto notice = std::make_shared<ZRTIssues::Notification> (&rig.services, "Update In Progress", "Quit now", "");
    // Queued with both flags set, this notice is expected to open with the editor and to have
    // neither a close button nor a navigator.
    rig.issues.addActionableIssue (notice, true, true);
    auto& view = rig.buildView();

    EXPECT_TRUE (rig.issues.shouldShowOnEditorConstruction());
    EXPECT_TRUE (view.isVisible()) << "opens with the editor";
    auto& card = rig.shown();
    ASSERT_EQ (card.getIssue(), notice);
    EXPECT_FALSE (card.getCloseButton().isVisible());
    EXPECT_FALSE (card.getNavigator().isVisible());
    ASSERT_EQ (card.getActionButtons().size(), 1u);

    // The skippable card keeps both.
    auto* other = view.getPanels().front().get() == &card ? view.getPanels().back().get() : view.getPanels().front().get();
    EXPECT_TRUE (other->getCloseButton().isVisible());
    EXPECT_TRUE (other->getNavigator().isVisible());

    // The notice's only button takes it off the queue.
    click (*card.getActionButtons()[0]);
    EXPECT_FALSE (rig.issues.containsIssue (notice));
}

// One row per issue kind and view height: the expected card bounds and, for the update cards, the
// expected changelog bounds.
struct CardSizeCase
{
    const char* name;
    int viewHeight;
    juce::Rectangle<int> card;
    std::optional<juce::Rectangle<int>> changelog;
};

TEST (ActionableIssueView, CardSizesAndTheChangelogArea)
{
    // The plain card centres vertically: (600 − 340) / 2 = 130, and at 431 (431 − 340) / 2 = 45.5
    // gives 45. At 433 the update card grows from 376 to 440 tall and starts at y −4, and its
    // changelog grows from 165 to 214 tall.
    const CardSizeCase cases[] = {
        { "plain", 431, { 207, 45, 332, 340 }, std::nullopt },
        { "download", 431, { 163, 27, 420, 376 }, juce::Rectangle<int> (8, 164, 404, 165) },
        { "install", 431, { 163, 27, 420, 376 }, juce::Rectangle<int> (8, 164, 404, 165) },
        { "download", 433, { 163, -4, 420, 440 }, juce::Rectangle<int> (8, 170, 404, 214) },
        { "plain", 600, { 207, 130, 332, 340 }, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (c.viewHeight));
        IssueViewRig rig;
        const juce::String kind (c.name);
        std::shared_ptr<ZRTIssues::IssueBase> issue;

        if (kind == "download")
            issue = std::make_shared<ZRTIssues::DownloadNewVersion> (&rig.services, "1.4.0", false);
        else if (kind == "install")
            issue = std::make_shared<ZRTIssues::InstallNewVersion> (&rig.services, juce::File ("/tmp/Pellix v1.4.0.pkg"), "1.4.0", false);
        else
            issue = std::make_shared<ScriptedIssue> (&rig.services, "Plain", std::vector<ButtonDescription> { { "Dismiss", [] { return true; } } });

        rig.issues.addActionableIssue (issue, false, true);
        auto& view = rig.buildView (c.viewHeight);
        auto& card = rig.shown();
        ASSERT_EQ (card.getIssue(), issue);
        EXPECT_EQ (card.getBounds(), c.card);
        // The fallback card keeps its 332 by 340 size whatever the view height.
        EXPECT_EQ (view.getFallbackPanel().getBounds().withZeroOrigin(), juce::Rectangle<int> (332, 340));
        // The close button sits 30 pixels in from the card's right edge and 10 down, so it follows
        // the width. The outline checked below is inset half a pixel on each side, one pixel
        // smaller than the card in each dimension.
        EXPECT_EQ (card.getCloseButton().getBounds(), juce::Rectangle<int> (c.card.getWidth() - 30, 10, 20, 20));

        if (c.changelog)
        {
            ASSERT_NE (card.getChangelog(), nullptr);
            EXPECT_EQ (card.getChangelog()->getBounds(), *c.changelog);
            EXPECT_EQ (card.getChangelog()->getVersion(), "1.4.0");
        }
        else
        {
            EXPECT_EQ (card.getChangelog(), nullptr);
        }

        // The card outline and its shadow follow the card.
        EXPECT_EQ (card.getCardOutline().getBounds(),
                   juce::Rectangle<float> (0.5f, 0.5f, (float) c.card.getWidth() - 1.0f, (float) c.card.getHeight() - 1.0f));
        EXPECT_TRUE (card.getComponentShadow().isShadowActive());
        EXPECT_EQ (card.getComponentShadow().getShadowMode(), 21);
    }
}

TEST (ActionableIssueView, TheActionRowSharesTheCardWidthAndACardWithoutButtonsHasNone)
{
    IssueViewRig rig;
    const auto pass = [] { return false; };
    const auto two = rig.queue ("Two", { { "Ignore", pass }, { "Download", pass } });
    const auto three = rig.queue ("Three", { { "A", pass }, { "B", pass }, { "C", pass } });
    const auto none = rig.queue ("None");
    auto& view = rig.buildView();

    const auto row = [&] (const std::shared_ptr<ScriptedIssue>& issue)
    {
        std::vector<juce::Rectangle<int>> bounds;
        for (const auto& button : view.getPanelFor (issue.get())->getActionButtons())
            bounds.push_back (button->getBounds());
        return bounds;
    };

    // Two buttons of 164 with a 2-pixel gap run from x 1 to 331 in the 332-wide card; three
    // buttons of 108 with the same gaps end at 329.
    EXPECT_EQ (row (two), (std::vector<juce::Rectangle<int>> { { 1, 300, 164, 39 }, { 167, 300, 164, 39 } }));
    EXPECT_EQ (row (three), (std::vector<juce::Rectangle<int>> { { 1, 300, 108, 39 }, { 111, 300, 108, 39 }, { 221, 300, 108, 39 } }));
    EXPECT_TRUE (row (none).empty());

    // The row's outer buttons round their outer bottom corners.
    const auto& buttons = view.getPanelFor (three.get())->getActionButtons();
    // Each button's look object records which of its bottom corners to round.
    const auto look = [&] (size_t i) { return dynamic_cast<ZRTBS_ActionableIssuePanelButton*> (buttons[i]->styleObject.get()); };
    ASSERT_NE (look (0), nullptr);
    EXPECT_TRUE (look (0)->roundBottomLeft);
    EXPECT_FALSE (look (0)->roundBottomRight);
    EXPECT_FALSE (look (1)->roundBottomLeft || look (1)->roundBottomRight);
    EXPECT_TRUE (look (2)->roundBottomRight);
    EXPECT_FALSE (look (2)->roundBottomLeft);

    // Without buttons (and on a card squeezed to nothing) the layout and paint still hold.
    auto& empty = *view.getPanelFor (none.get());
    EXPECT_TRUE (empty.getCloseButton().isVisible());
    EXPECT_FALSE (isFullyTransparent (renderComponent (empty)));
    auto& squeezed = *view.getPanelFor (three.get());
    // Squeezed to 3 by 3, every button gets zero width, and rendering must still complete.
    squeezed.setSize (3, 3);
    for (const auto& button : squeezed.getActionButtons())
        EXPECT_EQ (button->getWidth(), 0);
    renderComponent (squeezed);

    // A required download's notice has no buttons and no way past it.
    const auto notice = std::make_shared<ZRTIssues::ForcedVersionDownloadNotification> (&rig.services);
    // Added with both flags set, the notice becomes the shown card at once.
    rig.issues.addActionableIssue (notice, true, true);
    auto& noticeCard = *view.getPanelFor (notice.get());
    EXPECT_TRUE (noticeCard.getActionButtons().empty());
    EXPECT_FALSE (noticeCard.getCloseButton().isVisible());
    EXPECT_EQ (view.getShownPanel(), &noticeCard);
    renderComponent (noticeCard);
}

TEST (ActionableIssueView, OpensClosesAndFollowsTheQueueByItsMessages)
{
    IssueViewRig rig;
    auto& view = rig.buildView();
    const auto issue = rig.queue ("Hello");
    EXPECT_FALSE (view.isVisible()) << "a queue change alone never opens the popup";
    EXPECT_EQ (rig.shown().getIssue(), issue);

    // Both hide messages close the popup and leave the issue queued.
    for (const auto* hide : { "HIDE_ACTIONABLE_ISSUE_POPUP", "HIDE_ALL_FLOATING_PANELS" })
    {
        SCOPED_TRACE (hide);
        rig.post (kShow);
        EXPECT_TRUE (view.isVisible());
        rig.post (hide);
        EXPECT_FALSE (view.isVisible());
        EXPECT_EQ (rig.issues.getNumIssues(), 1) << "hiding leaves the queue alone";
    }

    // The close button hides the popup, without touching the queue.
    rig.post (kShow);
    click (rig.shown().getCloseButton());
    EXPECT_FALSE (view.isVisible());
    EXPECT_EQ (rig.issues.getNumIssues(), 1);

    // An issue queued with a popup opens it.
    rig.queue ("Urgent", {}, false, true);
    EXPECT_TRUE (view.isVisible());
    EXPECT_EQ (rig.shown().getIssue()->getMessageToUser(), "Urgent");
}

TEST (ActionableIssueView, StatusFontsShrinkToFitTheirWidth)
{
    const juce::String text ("Please create or add write access permissions to the folder");
    const auto widthIn = [&] (const juce::Font& font)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        // The width of the text set on one line in the given font, rounded up to whole pixels.
        return (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
    };
    const auto base = widthIn (Fonts::INTERTEXT_BASE);
    const auto small = widthIn (Fonts::INTERTEXT_SM);
    ASSERT_GT (base, small);

    const juce::Font fonts[] = { Fonts::INTERTEXT_BASE, Fonts::INTERTEXT_SM, Fonts::INTERTEXT_XSM };
    // Each case gives a width limit and the index of the expected font, chosen as the largest font
    // whose width is within the limit. At limit base the base font still fits, while base − 1
    // drops to the small one. When no font fits, as at limit 1, the extra-small font is chosen.
    const struct
    {
        int limit;
        int font;
    } cases[] = { { base + 50, 0 }, { base, 0 }, { base - 1, 1 }, { small, 1 }, { small - 1, 2 }, { 1, 2 } };

    for (const auto& c : cases)
        EXPECT_TRUE (ZRTActionableIssueView::Panel::chooseFittingFont (text, c.limit) == fonts[c.font])
            << "limit " << c.limit << " expected font " << c.font;
}
} // namespace pellix::test
