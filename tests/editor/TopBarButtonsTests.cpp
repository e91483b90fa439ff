// The top bar's icon buttons: the bell's spinner while a real installer download runs and its red
// dot over the real issue queue, the press that opens the popup, the tooltip switch over the
// global settings, and the settings button's press.
#include "editor/IssueViewTestRig.h"
#include "editor/ZRTTopBarButtons.h"

#include "core/ZRTGlobalInfoDefines.h"
#include "definitions/ZRTInterfaceDefines.h"
#include "definitions/ZRTSharedTooltips.h"
#include "services/UpdateTestHarness.h"
#include "services/ZRTInstallerDownloadJob.h"
#include "support/GuiTestSupport.h"
#include "support/LocalHttpServer.h"
#include "support/MessagePump.h"
#include "support/ScopedEnvironment.h"

namespace pellix::test
{
namespace
{
namespace Colors = ZRTInterfaceDefines::Colors;
using ZRTGlobalInfoDefines::TOOLTIP_STATE;


void press (juce::Component& button)
{
    MouseEvents::click (button, { 12.0f, 12.0f });
}

/** The red dot's centre pixel of a 24 x 24 bell: the dot spans (16, 2) to (22, 8). */
constexpr int dotX = 19, dotY = 5;
} // namespace

TEST (TopBarButtons, EachIsA24PixelIconButtonThatAClickDoesNotToggle)
{
    IssueViewRig rig;
    ZRTTopBarNotificationButton bell (&rig.services);
    ZRTTopBarTooltipButton tooltips (&rig.services);
    ZRTTopBarSettingsButton settings (&rig.services);

    const struct
    {
        ZRTButton& button;
        ZRTButtonStyle style;
        juce::String tooltip;
    } cases[] = {
        { bell, ZRTButtonStyle::FlatSVG, "Notifications" },
        { tooltips, ZRTButtonStyle::FlatSVGAlt, ZRTGlobalTooltips::TooltipMode },
        { settings, ZRTButtonStyle::FlatSVG, "Settings" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tooltip.toStdString());
        EXPECT_EQ (c.button.buttonStyle, c.style);
        EXPECT_EQ (c.button.getTooltip(), c.tooltip);
        EXPECT_FALSE (c.button.getClickingTogglesState());
        EXPECT_EQ (c.button.getWidth(), ZRTTopBar::BUTTON_SIZE);
        EXPECT_EQ (c.button.getHeight(), ZRTTopBar::BUTTON_SIZE);
        EXPECT_NE (c.button.styleObject->icon.drawable, nullptr) << "icon missing or not an SVG document";
        const auto& colours = c.button.styleObject->colours;
        EXPECT_EQ (colours.off, Colors::MONO_300);
        EXPECT_EQ (colours.offHover, Colors::MONO_100);
        EXPECT_EQ (colours.on, Colors::YELLOW_100);
        EXPECT_EQ (colours.onHover, Colors::YELLOW_200);
    }

    EXPECT_EQ (bell.getSubscribedMessages(),
               (juce::StringArray { "ACTIONABLE_ISSUE_QUEUE_CHANGED", "SHOW_ACTIONABLE_ISSUE_POPUP", "HIDE_ACTIONABLE_ISSUE_POPUP" }));
    EXPECT_TRUE (bell.isTimerRunning());
    EXPECT_EQ (bell.getTimerInterval(), 100);
    EXPECT_EQ (bell.getSpinner().getBounds(), juce::Rectangle<int> (5, 5, 14, 14));
    EXPECT_FLOAT_EQ (bell.getSpinner().getDotSize(), 2.5f);
    EXPECT_FALSE (bell.getSpinner().isVisible());

    // The settings button's press is the seam its owner fills (the settings menu).
    int opened = 0;
    settings.setVisible (true);
    settings.onClick = [&] { ++opened; };
    press (settings);
    press (settings);
    EXPECT_EQ (opened, 2);
    EXPECT_FALSE (settings.getToggleState());
}

TEST (TopBarButtons, TheRedDotFollowsTheQueueAndAPressOnAnEmptyQueueStillOpensThePopup)
{
    IssueViewRig rig;
    auto& view = rig.buildView();
    ZRTTopBarNotificationButton bell (&rig.services);
    MessageRecorder heard (&rig.services, { "CLOSE_MOD_MATRIX", "SHOW_ACTIONABLE_ISSUE_POPUP" });

    const auto hasDot = [&] { return pixelNear (renderComponent (bell), dotX, dotY, Colors::RED_100, 3); };
    EXPECT_FALSE (hasDot());
    // Idle, the bell's body shows in its off colour.
    EXPECT_TRUE (pixelNear (renderComponent (bell), 12, 12, Colors::MONO_300, 8));

    press (bell);
    EXPECT_EQ (heard.mNames, (juce::StringArray { "CLOSE_MOD_MATRIX", "SHOW_ACTIONABLE_ISSUE_POPUP" }));
    EXPECT_TRUE (view.isVisible());
    EXPECT_EQ (view.getShownPanel(), &view.getFallbackPanel());
    EXPECT_FALSE (bell.getToggleState());

    const auto issue = rig.queue ("Something");
    EXPECT_TRUE (hasDot());
    rig.issues.popActionableIssue (issue);
    EXPECT_FALSE (hasDot());
}

TEST (TopBarButtons, TheBellSpinsWhileAnInstallerDownloadRuns)
{
    TemporarySupportFolder support;
    LocalHttpServer server;
    ScopedEnvironment api ("PELLIX_API_URL", server.baseUrl());
    // The service answers only when the test lets it: the download job stays at its first request.
    auto stalled = ScriptedResponse::withStatus (200, "{}");
    stalled.delayBeforeHeadersMs = 60000;
    server.setRoute (latestPath, stalled);

    UpdateTestHarness services;
    ZRTTopBarNotificationButton bell (&services);
    ZRTActionableIssueView::Panel productCard (&services, nullptr);
    services.issues().addActionableIssue (std::make_shared<ScriptedIssue> (&services, "Queued"), false, true);

    bell.timerCallback();
    EXPECT_FALSE (bell.isAnimating());
    EXPECT_EQ (productCard.getDefaultStatus(), "You're up to date!");

    auto job = std::make_shared<ZRTDownloadUpdateJob> (&services, "1.4.0", false);
    services.pools().processJob (job, {}, {});
    ASSERT_TRUE (pumpMessagesUntil ([&] { bell.timerCallback(); return bell.isAnimating(); }, 20000));

    EXPECT_TRUE (bell.getSpinner().isVisible());
    EXPECT_TRUE (bell.getSpinner().isCallingVBlankCallback());
    EXPECT_EQ (productCard.getDefaultStatus(), "Downloading update...");
    // Only the spinner shows: no bell body, no red dot although an issue is queued.
    const auto spinning = renderComponent (bell);
    saveSnapshotIfRequested (spinning, "bell-spinning");
    EXPECT_EQ (spinning.getPixelAt (12, 12).getAlpha(), 0);
    EXPECT_EQ (spinning.getPixelAt (dotX, dotY).getAlpha(), 0);
    EXPECT_FALSE (isFullyTransparent (spinning));

    // The service goes away: the download ends, and the bell and its dot come back.
    server.stop();
    ASSERT_TRUE (pumpMessagesUntil ([&] { bell.timerCallback(); return ! bell.isAnimating(); }, 30000));
    EXPECT_FALSE (bell.getSpinner().isVisible());
    EXPECT_FALSE (bell.getSpinner().isCallingVBlankCallback());
    const auto idle = renderComponent (bell);
    EXPECT_TRUE (pixelNear (idle, dotX, dotY, Colors::RED_100, 3));
    EXPECT_TRUE (pixelNear (idle, 12, 12, Colors::MONO_300, 8));
    EXPECT_EQ (productCard.getDefaultStatus(), "You're up to date!");
}

TEST (TopBarButtons, TheTooltipButtonFlipsTheGlobalTooltipSetting)
{
    IssueViewRig rig;
    auto& settings = *rig.services.getGlobalInfo();
    MessageRecorder heard (&rig.services, { "TOOLTIP_STATE_CHANGED" });

    // A fresh machine starts with tooltips on.
    ASSERT_TRUE ((bool) settings.getSetting (TOOLTIP_STATE, false));
    ZRTTopBarTooltipButton button (&rig.services);
    EXPECT_TRUE (button.getToggleState());

    press (button);
    EXPECT_FALSE ((bool) settings.getSetting (TOOLTIP_STATE, true));
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (heard.count ("TOOLTIP_STATE_CHANGED"), 1);
    EXPECT_TRUE (settings.getGlobalSettingsFile().loadFileAsString().contains ("TOOLTIP_STATE=\"0\""));

    press (button);
    EXPECT_TRUE ((bool) settings.getSetting (TOOLTIP_STATE, false));
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (heard.count ("TOOLTIP_STATE_CHANGED"), 2);

    // Another part changes the setting and says so: the button follows.
    settings.setSetting (TOOLTIP_STATE, false);
    EXPECT_TRUE (button.getToggleState());
    rig.services.getMessageManagerInterface()->postMessage ("TOOLTIP_STATE_CHANGED", {}, {}, {}, {});
    EXPECT_FALSE (button.getToggleState());
}
} // namespace pellix::test
