// Nothing an editor opened outlives it: the host closes the built plug-in's editor while its
// settings menu or its save dialog is open, and the popup leaves the screen with it. The popups
// are opened by real clicks on the display and looked for as the X server shows them, since a
// hosted plug-in's windows belong to its own copy of the framework.
#include "DesktopComponents.h"
#include "LiveEditorCapture.h"
#include "editor/EditorTestRig.h"
#include "host/DisplayCapture.h"
#include "host/HostFixture.h"

#include "core/ZRTFolderManager.h"
#include "definitions/ZRTInterfaceColors.h"
#include "editor/ZRTEffectPanelPresetBar.h"
#include "editor/ZRTTopBarSaveButton.h"
#include "support/GuiTestSupport.h"
#include "support/MessagePump.h"
#include "support/WindowFocus.h"

#include "DisplayWindows.h"

namespace pellix::test
{
namespace
{
enum class Popup { settingsMenu, saveDialog };

struct PopupCase
{
    BundleFormat format;
    Popup popup;
};

std::string popupName (Popup popup)
{
    return popup == Popup::settingsMenu ? "SettingsMenu" : "SaveDialog";
}

/** The title the popup's window carries on the display: the framework names a menu's window
    after its component, "menu". */
juce::String windowTitleOf (Popup popup)
{
    return popup == Popup::settingsMenu ? juce::String ("menu") : ZRTTopBarSaveButton::DIALOG_TITLE;
}

/** Where the button that opens `popup` lies, as a fraction of the editor's width and height:
    measured on this process's own editor, which is the bundles' code. */
juce::Point<float> buttonSpotOf (Popup popup)
{
    EditorRig rig;
    auto& editor = rig.openEditor();
    auto* bar = findWithin<ZRTEffectPanelPresetBar> (editor);
    if (bar == nullptr)
        return {};

    juce::Component* button = &bar->getSaveButton();
    if (popup == Popup::settingsMenu)
        button = bar->getSettingsButton();

    const auto centre = editor.getLocalArea (button, button->getLocalBounds()).toFloat().getCentre();
    return { centre.x / (float) editor.getWidth(), centre.y / (float) editor.getHeight() };
}

bool titledWindowShows (const juce::String& title)
{
    return ! findWindowsNamed (title).empty();
}

/** Runs this process's message loop (the host's, and through the host the VST3 plug-in's) until
    `condition` holds or `timeoutMs` passed; the display is asked only every 50 ms. */
bool waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return condition();
        host::runMessageLoopFor (50);
    }
    return true;
}

class ClosedEditorPopups : public ::testing::TestWithParam<PopupCase>
{
protected:
    void SetUp() override
    {
        ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
            << "no display: run this test under xvfb-run";
        ASSERT_FALSE (titledWindowShows (windowTitleOf (GetParam().popup))) << "left over from elsewhere";
    }

    /** Opens the hosted editor in `window` until the screen shows it; the framework's LV2
        embedding now and then loses a window, which is closed and opened again. */
    bool openShownEditor (host::EditorWindow& window, juce::AudioPluginInstance& instance)
    {
        const auto lv2 = GetParam().format == BundleFormat::lv2;
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            window.setEditor (std::unique_ptr<juce::AudioProcessorEditor> (instance.createEditorIfNeeded()));
            if (window.getEditor() == nullptr)
                return false;

            const auto image = captureWhenReady (window, lv2 ? 5000 : 30000, [] (const juce::Image& shown)
                                                 { return pixelNear (shown, 0, 0, ZRTInterfaceDefines::Colors::MONO_900, 3); });
            if (image.isValid() && ! host::looksUnpainted (image) && pixelNear (image, 0, 0, ZRTInterfaceDefines::Colors::MONO_900, 3))
                return true;

            closeEditor (window);
        }
        return false;
    }

    void closeEditor (host::EditorWindow& window)
    {
        // The framework's LV2 hosting leaves messages to its embedding queued (see
        // EditorWindowTests): they are delivered before that embedding goes.
        if (GetParam().format == BundleFormat::lv2)
            host::dispatchPendingMessages();
        window.closeEditor();
    }

    HostedPlugin mPlugin { GetParam().format };
};
} // namespace

TEST_P (ClosedEditorPopups, ThePopupLeavesTheScreenWithTheEditor)
{
    const auto [format, popup] = GetParam();
    const auto title = windowTitleOf (popup);
    const auto spot = buttonSpotOf (popup);
    ASSERT_GT (spot.x, 0.0f);

    auto instance = mPlugin.load (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    AudioThread audio (*instance);

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        host::EditorWindow window;
        ASSERT_TRUE (openShownEditor (window, *instance)) << "the editor never showed";

        const auto bounds = window.getScreenBounds();
        const auto clickSpot = bounds.getPosition() + juce::Point<int> (juce::roundToInt (spot.x * (float) bounds.getWidth()),
                                                                        juce::roundToInt (spot.y * (float) bounds.getHeight()));
        // The plug-in's copy of the framework keeps a menu open only while it has the focus; on a
        // busy display the focus may arrive after the click, and the menu closes at once: the
        // user would click again.
        bool opened = false;
        for (int click = 0; click < 3 && ! opened; ++click)
        {
            focusWindowAt (clickSpot);
            host::runMessageLoopFor (100);
            ASSERT_TRUE (clickAt (clickSpot)) << "the display has no test extension";
            opened = waitFor ([&] { return titledWindowShows (title); }, 5000);
        }
        ASSERT_TRUE (opened) << "the clicks opened no " << popupName (popup);
        saveSnapshotIfRequested (host::captureScreenArea ({ 0, 0, 1200, 800 }), juce::String (formatName (format) + "-open-" + popupName (popup)));

        closeEditor (window);
        // A menu left behind stayed for good: 15 s is far beyond any delay of a busy display.
        const auto gone = waitFor ([&] { return ! titledWindowShows (title); }, 15000);
        ASSERT_TRUE (gone) << "the " << popupName (popup) << " stayed on the screen after the editor closed";
    }

    EXPECT_GT (audio.getBlocks(), 0);
}

INSTANTIATE_TEST_SUITE_P (FormatsAndPopups, ClosedEditorPopups,
                          ::testing::Values (PopupCase { BundleFormat::vst3, Popup::settingsMenu },
                                             PopupCase { BundleFormat::vst3, Popup::saveDialog },
                                             PopupCase { BundleFormat::lv2, Popup::settingsMenu },
                                             PopupCase { BundleFormat::lv2, Popup::saveDialog }),
                          [] (const ::testing::TestParamInfo<PopupCase>& info)
                          { return formatName (info.param.format) + popupName (info.param.popup); });

namespace
{
/** The menus of this process's copy of the framework that show on the desktop. */
std::vector<juce::Component::SafePointer<juce::Component>> showingMenuWindows()
{
    std::vector<juce::Component::SafePointer<juce::Component>> menus;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window->getName() == "menu" && window->isVisible())
            menus.emplace_back (window);
    return menus;
}

struct InProcessMenu
{
    const char* name;
    std::function<void (ZRTEffectPanelPresetBar&)> open;
};
} // namespace

// In this process the menu's state is at hand: closing the editor takes the menu off the screen
// at once and out of its modal state, before the loop runs again; closing another editor leaves
// it open.
TEST (ClosedEditorMenus, EachMenuOfTheTopBarIsClosedWithItsEditorBeforeTheLoopRunsAgain)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
        << "no display: run this test under xvfb-run";

    const InProcessMenu menus[] {
        { "settings", [] (ZRTEffectPanelPresetBar& bar) { bar.showSettingsMenu(); } },
        { "browse", [] (ZRTEffectPanelPresetBar& bar) { bar.showBrowseMenu(); } },
    };

    for (const auto& menu : menus)
    {
        SCOPED_TRACE (menu.name);
        EditorRig rig;
        host::EditorWindow window;
        window.setEditor (std::unique_ptr<juce::AudioProcessorEditor> (rig.processor().createEditorIfNeeded()));
        ASSERT_NE (window.getEditor(), nullptr);
        captureWhenReady (window, 30000, [] (const juce::Image&) { return true; });
        // A menu stays open only while this process has the focus.
        ASSERT_TRUE (showFocused (window));
        auto* bar = findWithin<ZRTEffectPanelPresetBar> (*window.getEditor());
        ASSERT_NE (bar, nullptr);
        // The browse menu lists the group's files: an empty one would not open.
        auto* saveButton = findWithin<ZRTTopBarSaveButton> (*window.getEditor());
        ASSERT_NE (saveButton, nullptr);
        ASSERT_EQ (saveButton->saveToFile (ZRTFolderManager::getUserSubPresetsFolder (saveButton->getGroupName()).getChildFile ("Mine")),
                   ZRTTopBarSaveButton::SaveResult::Saved);

        menu.open (*bar);
        ASSERT_TRUE (pumpMessagesUntil ([] { return ! showingMenuWindows().empty(); }, 10000)) << "no menu opened";
        const auto opened = showingMenuWindows();

        // Another instance's editor going takes only its own menus.
        {
            EditorRig other;
            other.openEditor();
        }
        EXPECT_EQ (showingMenuWindows().size(), opened.size()) << "another editor closed this editor's menu";

        window.closeEditor();
        for (const auto& shown : opened)
        {
            if (shown == nullptr)
                continue;
            EXPECT_FALSE (shown->isVisible()) << "the menu still shows";
            EXPECT_FALSE (shown->isCurrentlyModal (false)) << "the menu still takes the clicks";
        }
        EXPECT_TRUE (pumpMessagesUntil ([] { return showingMenuWindows().empty()
                                                    && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 10000));
    }
}
} // namespace pellix::test
