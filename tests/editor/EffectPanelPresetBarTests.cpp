// The effect panel's preset bar with real files: previous and next with wrap-around, the browse
// menu built as data and what choosing in it does, the name that follows loads and saves, the
// layout and dividers at two scales, and the settings button it wires to the settings menu.

#include "PresetBarTestRig.h"

#include "core/ZRTGlobalInfoDefines.h"
#include "core/ZRTGlobalInfoInterface.h"
#include "core/ZRTMessageManagerInterface.h"
#include "core/ZRTStringHelpers.h"
#include "definitions/ZRTInterfaceDefines.h"
#include "definitions/ZRTSharedTooltips.h"
#include "editor/ZRTEffectPanelPresetBar.h"
#include "support/GuiTestSupport.h"

namespace pellix::test
{
namespace
{
struct BarRig : PresetBarRig
{
    int panelNodeID = nodeID;
    std::unique_ptr<ZRTEffectPanelPresetBar> bar;
    BusRecorder bus { processor.get(), { ZRTMessageNames::SubPresetLoadFinished } };

    BarRig() { makeBar(); }

    void makeBar()
    {
        bar.reset();
        bar = std::make_unique<ZRTEffectPanelPresetBar> (
            &counting,
            ZRTEffectPanelPresetBar::PanelInfo { [this] { return panelNodeID; }, [] { return group; } },
            ZRTFXGlobalOptionsConfig {});
        bar->setBounds (0, 1, 746, 26);
    }

    juce::String shownName() { return bar->getPresetNameButton().getButtonText(); }

    /** Loads a sub-preset as the rest of the program would, so the bar shows its name. */
    void show (const juce::String& name)
    {
        setNodeName (name);
        processor->getMessageManagerInterface()->postMessage (ZRTMessageNames::SubPresetLoadFinished, group);
        bus.clear();
    }
};

struct MenuEntry
{
    juce::String text;
    int id;
    bool ticked;
    bool enabled;
    juce::String submenu; // title of the submenu it is in, empty at the top
};

/** The menu's entries, submenus and their items in order; separators as "-". */
std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu, const juce::String& submenuTitle = {})
{
    std::vector<MenuEntry> entries;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
        {
            entries.push_back ({ "-", 0, false, true, submenuTitle });
            continue;
        }

        entries.push_back ({ item.text, item.itemID, item.isTicked, item.isEnabled, submenuTitle });

        if (item.subMenu != nullptr)
            for (const auto& inner : entriesOf (*item.subMenu, item.text))
                entries.push_back (inner);
    }

    return entries;
}

bool operator== (const MenuEntry& a, const MenuEntry& b)
{
    return a.text == b.text && a.id == b.id && a.ticked == b.ticked && a.enabled == b.enabled && a.submenu == b.submenu;
}

void PrintTo (const MenuEntry& entry, std::ostream* os)
{
    *os << "{" << entry.text << ", " << entry.id << (entry.ticked ? ", ticked" : "") << (entry.enabled ? "" : ", greyed")
        << (entry.submenu.isEmpty() ? "" : ", in " + entry.submenu) << "}";
}
} // namespace

TEST (EffectPanelPresetBar, PreviousAndNextFindTheirTargetWithWrapAround)
{
    const juce::File folder ("/tmp/Factory");
    const juce::Array<juce::File> files { folder.getChildFile ("Air.xml"), folder.getChildFile ("Blue.xml"),
                                          folder.getChildFile ("Cloud.xml"), folder.getChildFile ("warm chorus.xml") };

    struct Case
    {
        juce::String shown;
        int step;
        int expected;
    };

    const std::vector<Case> cases {
        { "Blue", -1, 0 },        { "Blue", +1, 2 },
        { "Air", -1, 3 },         { "warm chorus", +1, 0 }, // both ends wrap
        { "Warm Chorus", -1, 2 }, { "CLOUD", +1, 3 },       // names match ignoring case
        { "Renamed", -1, 0 },     { "Renamed", +1, 0 },     // no file of that name: the first
        { "", +1, 0 },
    };

    for (const auto& each : cases)
        EXPECT_EQ (ZRTEffectPanelPresetBar::findNavigationTarget (files, each.shown, each.step), each.expected)
            << each.shown << " " << each.step;

    EXPECT_EQ (ZRTEffectPanelPresetBar::findNavigationTarget ({}, "Blue", +1), -1);
}

TEST (EffectPanelPresetBar, TheArrowsLoadTheNeighboursOfTheShownPresetFromDisk)
{
    BarRig rig;
    rig.writeSubPreset ("Factory/Air.xml", 0);
    rig.writeSubPreset ("Factory/Blue.xml", 1);
    rig.writeSubPreset ("User/Cloud.xml", 2);

    struct Case
    {
        juce::String shown;
        bool next;
        juce::String loaded;
    };

    for (const auto& each : { Case { "Blue", false, "Air" }, Case { "Blue", true, "Cloud" }, Case { "Cloud", true, "Air" },
                              Case { "Air", false, "Cloud" }, Case { "Gone", true, "Air" }, Case { "Gone", false, "Air" } })
    {
        SCOPED_TRACE (each.shown + (each.next ? " next" : " previous"));
        rig.show (each.shown);
        ASSERT_EQ (rig.shownName(), each.shown);

        auto& arrow = each.next ? rig.bar->getNextButton() : rig.bar->getPreviousButton();
        ASSERT_TRUE (arrow.onClick != nullptr);
        arrow.onClick();

        EXPECT_EQ (rig.nodeName(), each.loaded);
        EXPECT_EQ (rig.shownName(), each.loaded) << "the name did not follow the load";
        EXPECT_EQ (rig.bus.names, juce::StringArray { "SUB_PRESET_LOAD_FINISHED" });
        EXPECT_FALSE (arrow.getToggleState());
    }
}

TEST (EffectPanelPresetBar, WithoutFilesTheArrowsLoadNothing)
{
    BarRig rig;
    rig.show ("Anything");

    rig.bar->navigateSubPreset (+1);
    rig.bar->navigateSubPreset (-1);

    EXPECT_TRUE (rig.bus.names.isEmpty());
    EXPECT_EQ (rig.nodeName(), "Anything");
}

TEST (EffectPanelPresetBar, TheBrowseMenuListsTheGroupWithTicksGreyedFoldersAndTheUserFolderLast)
{
    BarRig rig;
    rig.writeSubPreset ("Loose.xml", 0);
    rig.writeSubPreset ("Factory/warm chorus.xml", 1);
    rig.writeSubPreset ("Factory/Deep/Bright lfo.xml", 2);
    rig.groupFolder().getChildFile ("Empty pack").createDirectory();
    rig.writeSubPreset ("User/Mine.xml", 3);
    rig.show ("Warm Chorus");

    const auto browse = rig.bar->buildBrowseMenu();

    // Ids run in the order of the items; submenus carry the folder name, ticked when the shown
    // preset is inside, greyed when empty.
    const std::vector<MenuEntry> expected {
        { "Loose", 1, false, true, {} },
        { "Empty Pack", 0, false, false, {} },
        { "Factory", 0, true, true, {} },
        { "Bright LFO", 2, false, true, "Factory" },
        { "Warm Chorus", 3, true, true, "Factory" },
        { "User", 0, false, true, {} },
        { "Mine", 4, false, true, "User" },
        { "-", 0, false, true, {} },
        { "Show user folder", 5, false, true, {} },
    };
    EXPECT_EQ (entriesOf (browse.menu), expected);
    EXPECT_EQ (browse.showUserFolderItemID, 5);
    EXPECT_EQ (browse.files.size(), 4u);

    // "Show user folder" reveals the folder through the desktop and loads nothing.
    rig.bar->handleBrowseMenuResult (browse, 5);
    EXPECT_EQ (rig.launched (ZRTPlatformLauncher::Kind::Reveal), juce::StringArray { rig.userFolder().getFullPathName() });
    EXPECT_TRUE (rig.bus.names.isEmpty());

    // Dismissing does nothing; a sub-preset item loads its file.
    rig.bar->handleBrowseMenuResult (browse, 0);
    EXPECT_TRUE (rig.bus.names.isEmpty());
    rig.bar->handleBrowseMenuResult (browse, 2);
    EXPECT_EQ (rig.nodeName(), "Bright lfo");
    EXPECT_EQ (rig.shownName(), "Bright LFO");
    EXPECT_EQ (rig.bar->getPresetNameButton().getState(), juce::Button::buttonNormal);

    // A file gone by the time it is chosen is ignored.
    rig.groupFolder().getChildFile ("Loose.xml").deleteFile();
    rig.bus.clear();
    rig.bar->handleBrowseMenuResult (browse, 1);
    EXPECT_TRUE (rig.bus.names.isEmpty());
}

TEST (EffectPanelPresetBar, WithoutAUserFolderThereIsNoShowUserFolderItem)
{
    BarRig rig;
    rig.writeSubPreset ("Factory/Only.xml", 0);

    const auto browse = rig.bar->buildBrowseMenu();
    const std::vector<MenuEntry> expected { { "Factory", 0, false, true, {} }, { "Only", 1, false, true, "Factory" } };
    EXPECT_EQ (entriesOf (browse.menu), expected);
    EXPECT_EQ (browse.showUserFolderItemID, 0);
}

TEST (EffectPanelPresetBar, TheNameFollowsLoadsAndSavesAndIgnoresOtherMessages)
{
    BarRig rig;
    EXPECT_EQ (rig.shownName(), "") << "a node without a sub-preset name shows an empty name";

    auto* bus = rig.processor->getMessageManagerInterface();

    rig.setNodeName ("  slow  lfo sweep ");
    bus->postMessage ("SOME_OTHER_MESSAGE");
    EXPECT_EQ (rig.shownName(), "");

    for (const auto* name : { "SUB_PRESET_SAVED", "PRESET_LOAD_FINISHED", "SUB_PRESET_LOAD_FINISHED" })
    {
        rig.setNodeName (juce::String ("from ") + name);
        bus->postMessage (name);
        EXPECT_EQ (rig.shownName(), ZRTStringHelpers::toCapitalizedCase (juce::String ("from ") + name, true, true));
    }

    // A panel whose node does not exist shows an empty name.
    rig.panelNodeID = 42;
    bus->postMessage ("SUB_PRESET_SAVED");
    EXPECT_EQ (rig.shownName(), "");
}

TEST (EffectPanelPresetBar, ChildrenTakeTheirSlotsAndTheDividersStandInTheGaps)
{
    BarRig rig;
    rig.bar->setTopBarButtons (std::make_unique<ZRTButton> (&rig.counting), std::make_unique<ZRTButton> (&rig.counting),
                               std::make_unique<ZRTButton> (&rig.counting));
    auto& bar = *rig.bar;

    using R = juce::Rectangle<int>;
    EXPECT_EQ (bar.getTooltipButton()->getBounds(), R (174, 1, 24, 24));
    EXPECT_EQ (bar.getNotificationButton()->getBounds(), R (230, 1, 24, 24));
    EXPECT_EQ (bar.getPreviousButton().getBounds(), R (258, 1, 24, 24));
    EXPECT_EQ (bar.getPresetNameButton().getBounds(), R (282, 1, 182, 24));
    EXPECT_EQ (bar.getNextButton().getBounds(), R (464, 1, 24, 24));
    EXPECT_EQ (bar.getSaveButton().getBounds(), R (492, 1, 24, 24));
    EXPECT_EQ (bar.getRandomButton().getBounds(), R (520, 1, 24, 24));
    EXPECT_EQ (bar.getSettingsButton()->getBounds(), R (548, 1, 24, 24));
    EXPECT_EQ (bar.getCpuMeter().getBounds(), R (588, 6, 64, 16));

    // Every button in the bar's colours, none toggling on a click.
    using namespace ZRTInterfaceDefines::Colors;
    for (auto* button : std::initializer_list<ZRTButton*> { bar.getTooltipButton(), bar.getNotificationButton(), &bar.getPreviousButton(),
                                                            &bar.getPresetNameButton(), &bar.getNextButton(), &bar.getSaveButton(),
                                                            &bar.getRandomButton(), bar.getSettingsButton() })
    {
        EXPECT_EQ (button->styleObject->colours.off, MONO_300);
        EXPECT_EQ (button->styleObject->colours.offHover, MONO_100);
        EXPECT_EQ (button->styleObject->colours.on, YELLOW_100);
        EXPECT_EQ (button->styleObject->colours.onHover, YELLOW_200);
        EXPECT_FALSE (button->getClickingTogglesState());
    }

    EXPECT_EQ (bar.getPresetNameButton().getTooltip(), "Current Preset");
    EXPECT_EQ (bar.getPreviousButton().getTooltip(), "Previous Preset");
    EXPECT_EQ (bar.getNextButton().getTooltip(), "Next Preset");
    EXPECT_EQ (bar.getSaveButton().getTooltip(), ZRTGlobalTooltips::SavePreset);
    EXPECT_EQ (bar.getRandomButton().getTooltip(), ZRTGlobalTooltips::RandomPreset);
    EXPECT_EQ (bar.getSaveButton().getNodeID(), 3);
    EXPECT_EQ (bar.getRandomButton().getGroupName(), "Pellix");

    // Dividers: one pixel wide in MONO_500 from y 5 to 21, nothing beside them or above.
    const auto background = juce::Colour (0xFF101010);
    for (const auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        bar.setBounds (0, 1, 746, 26);
        for (int i = 0; i < bar.getNumChildComponents(); ++i)
            bar.getChildComponent (i)->setVisible (false);

        const auto image = renderDrawing ((int) (746 * scale), (int) (26 * scale), [&] (juce::Graphics& g)
                                          {
                                              g.addTransform (juce::AffineTransform::scale (scale));
                                              bar.paint (g);
                                          }, background);

        const auto at = [scale] (float v) { return (int) (v * scale); };
        for (const auto x : { 200, 228, 256, 746 - 256, 746 - 228, 746 - 200 })
        {
            EXPECT_TRUE (pixelNear (image, at ((float) x), at (13.0f), MONO_500)) << x;
            EXPECT_TRUE (pixelNear (image, at ((float) x), at (5.0f), MONO_500)) << x;
            EXPECT_TRUE (pixelNear (image, at ((float) x + 1.5f), at (13.0f), background)) << x;
            EXPECT_TRUE (pixelNear (image, at ((float) x), at (2.0f), background)) << x;
            EXPECT_TRUE (pixelNear (image, at ((float) x), at (23.0f), background)) << x;
        }
        EXPECT_TRUE (pixelNear (image, at (300.0f), at (13.0f), background));
    }
}

TEST (EffectPanelPresetBar, TheSettingsButtonShowsTheMenuBuiltForThePanel)
{
    BarRig rig;
    auto settings = std::make_unique<ZRTButton> (&rig.counting);
    auto* settingsButton = settings.get();
    rig.bar->setTopBarButtons (nullptr, nullptr, std::move (settings));

    ASSERT_TRUE (settingsButton->onClick != nullptr);
    EXPECT_EQ (rig.bar->getSettingsMenu().findItem (1)->text, "Initialize preset");

    // The click evaluates the ticks before showing: the stored frame rate is ticked.
    rig.processor->getGlobalInfo()->setSetting (ZRTGlobalInfoDefines::FRAME_RATE_INDEX, 0);
    settingsButton->onClick();
    const auto* low = rig.bar->getSettingsMenu().findItem (31);
    ASSERT_NE (low, nullptr);
    EXPECT_EQ (low->text, "Low");
    EXPECT_TRUE (low->isTicked);
    juce::PopupMenu::dismissAllActiveMenus();
}
} // namespace pellix::test
