// The preset bar in a real window on the (virtual) display: its settings button and name button
// open their menus, and closing the window while a menu is open leaves nothing behind.

#include "editor/PresetBarTestRig.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "editor/ZRTEffectPanelPresetBar.h"
#include "support/GuiTestSupport.h"
#include "support/MessagePump.h"
#include "support/WindowFocus.h"

namespace pellix::test
{
namespace
{
/** A window of the panel's width with the bar along its top, on the panel's darkest colour. */
class BarWindow : public juce::Component
{
public:
    explicit BarWindow (PresetBarRig& rig)
        : bar (&rig.counting,
               ZRTEffectPanelPresetBar::PanelInfo { [] { return PresetBarRig::nodeID; }, [] { return PresetBarRig::group; } },
               ZRTFXGlobalOptionsConfig {})
    {
        auto settings = std::make_unique<ZRTButton> (&rig.counting);
        // A stand-in: the real settings button is its own class.
        settings->setButtonStyle (ZRTButtonStyle::FlatSVG);
        settingsButton = settings.get();
        bar.setTopBarButtons (nullptr, nullptr, std::move (settings));

        addAndMakeVisible (bar);
        setSize (746, 28);
        bar.setBounds (0, 1, 746, 26);
        setOpaque (true);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setTopLeftPosition (100, 100);
        setVisible (true);
    }

    ~BarWindow() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override { g.fillAll (ZRTInterfaceDefines::Colors::MONO_800); }

    ZRTEffectPanelPresetBar bar;
    ZRTButton* settingsButton = nullptr;
};

int openMenus()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}
} // namespace

TEST (PresetBarWindow, TheButtonsOpenTheirMenusAndAWindowClosedMeanwhileLeavesNothingBehind)
{
    PresetBarRig rig;
    rig.writeSubPreset ("Factory/Warm chorus.xml", 1);
    rig.writeSubPreset ("User/Mine.xml", 2);
    rig.setNodeName ("Warm chorus");
    rig.processor->getMessageManagerInterface()->postMessage (ZRTMessageNames::SubPresetLoadFinished, PresetBarRig::group);

    auto window = std::make_unique<BarWindow> (rig);
    // Its menus stay open only while the window has the focus.
    ASSERT_TRUE (showFocused (*window));

    const auto image = renderComponent (*window, 2.0f);
    saveSnapshotIfRequested (image, "preset-bar");
    EXPECT_EQ (window->bar.getPresetNameButton().getButtonText(), "Warm Chorus");

    // The settings button's click shows the settings menu; dismissing it runs nothing.
    MouseEvents::click (*window->settingsButton, { 12.0f, 12.0f });
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenus() > 0; })) << "no menu opened";
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenus() == 0; }));

    // The name opens the browse menu; the window goes while it is open.
    MouseEvents::click (window->bar.getPresetNameButton(), { 20.0f, 12.0f });
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenus() > 0; })) << "no browse menu opened";
    window.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (pumpMessagesUntil ([] { return openMenus() == 0; }));
    pumpMessagesFor (100);
    EXPECT_EQ (rig.nodeName(), "Warm chorus");
}
} // namespace pellix::test
