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

#include <unistd.h>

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

    // A name is the file's name up to its last dot, whatever dots its folders hold. (Case is
    // folded by the C library, which leaves letters beyond ASCII alone under the "C" locale that a
    // process starts in: the name beyond ASCII is given in its own case.)
    struct NameCase
    {
        const char* path;
        const char* shown;
        bool matches;
    };

    for (const auto& each : { NameCase { "/tmp/v1.2/Pad.v2.xml", "pad.V2", true }, NameCase { "/tmp/v1.2/Pad.v2.xml", "Pad", false },
                              NameCase { "/tmp/v1.2/Pad", "Pad", true }, NameCase { "/tmp/v1.2/Pad", "v1", false },
                              NameCase { "/tmp/Factory/.xml", ".xml", true }, NameCase { "/tmp/Factory/Padded.xml", "Pad", false },
                              NameCase { "/tmp/Factory/Pad.xml", "Padded", false },
                              NameCase { "/tmp/\xc3\x89t\xc3\xa9/\xc3\x89" "clair.xml", "\xc3\x89" "CLAIR", true } })
    {
        const juce::Array<juce::File> one { juce::File (juce::String::fromUTF8 (each.path)) };
        EXPECT_EQ (ZRTEffectPanelPresetBar::findCurrentIndex (one, juce::String::fromUTF8 (each.shown), {}), each.matches ? 0 : -1)
            << each.path << " shown as " << each.shown;
    }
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

//==============================================================================
// Stepping never gets stuck: unreadable files are stepped over and reported, and the arrows step
// from the file that was loaded, whatever name is stored in it.

namespace
{
/** A real link on disk; the test cannot go on without it. */
void makeLink (const juce::File& link, const juce::String& target)
{
    link.getParentDirectory().createDirectory();
    ASSERT_EQ (::symlink (target.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0) << link.getFullPathName();
}

/** Chops a real sub-preset in the middle, as an interrupted copy leaves it. */
juce::File writeTruncatedSubPreset (PresetBarRig& rig, const juce::String& relativePath)
{
    const auto file = rig.writeSubPreset (relativePath, 0);
    const auto written = file.loadFileAsString();
    EXPECT_TRUE (file.replaceWithText (written.substring (0, written.length() / 2)));
    return file;
}

int idOfFile (const ZRTSubPresetBrowseMenu& browse, const juce::File& file)
{
    for (const auto& [id, each] : browse.files)
        if (each == file)
            return id;

    return 0;
}
} // namespace

TEST (EffectPanelPresetBar, SteppingTriesEveryOtherFileOnceFromTheTargetOfAPlainStep)
{
    struct Case
    {
        int numFiles, current, step;
        juce::Array<int> expected;
    };

    const std::vector<Case> cases {
        { 5, 0, +1, { 1, 2, 3, 4 } },    { 5, 0, -1, { 4, 3, 2, 1 } },    { 5, 3, +1, { 4, 0, 1, 2 } },
        { 5, 4, +1, { 0, 1, 2, 3 } },    { 5, 2, -1, { 1, 0, 4, 3 } },
        { 5, -1, +1, { 0, 1, 2, 3, 4 } }, // no current file: from the first, every file once
        { 5, -1, -1, { 0, 4, 3, 2, 1 } },
        { 1, 0, +1, { 0 } },              // the only file loads again, as a plain step would
        { 1, -1, -1, { 0 } },             { 0, -1, +1, {} },
    };

    for (const auto& each : cases)
        EXPECT_EQ (ZRTEffectPanelPresetBar::navigationOrder (each.numFiles, each.current, each.step), each.expected)
            << each.numFiles << " files, current " << each.current << ", step " << each.step;
}

TEST (EffectPanelPresetBar, TheArrowsStepOverUnreadableFilesAndNameEachOfThemOnce)
{
    BarRig rig;
    rig.writeSubPreset ("Factory/Air.xml", 1);
    rig.writeText ("Factory/Blank.xml", "");
    rig.writeSubPreset ("Factory/Cloud.xml", 3);
    const auto dust = writeTruncatedSubPreset (rig, "Factory/Dust.xml");
    rig.writeSubPreset ("Factory/Echo.xml", 5);
    rig.show ("Air");

    struct Step
    {
        int step;
        juce::String loaded;
        int voiceCountOption;
    };

    // Next and previous visit the three good ones in order, both ways round.
    for (const auto& each : { Step { +1, "Cloud", 3 }, Step { +1, "Echo", 5 }, Step { +1, "Air", 1 }, Step { -1, "Echo", 5 },
                              Step { -1, "Cloud", 3 }, Step { -1, "Air", 1 }, Step { -1, "Echo", 5 } })
    {
        SCOPED_TRACE ((each.step > 0 ? "next to " : "previous to ") + each.loaded);
        (each.step > 0 ? rig.bar->getNextButton() : rig.bar->getPreviousButton()).onClick();

        EXPECT_EQ (rig.shownName(), each.loaded);
        EXPECT_EQ (rig.voiceCountOption(), each.voiceCountOption);
        EXPECT_EQ (rig.bus.count ("SUB_PRESET_LOAD_FINISHED"), 1) << "one load per click";
        rig.bus.clear();
    }

    // The user heard once of each broken file, by its place in the group, however often it was
    // stepped over.
    const auto texts = rig.issueTexts();
    ASSERT_EQ (texts.size(), 2) << texts.joinIntoString ("\n");
    EXPECT_TRUE (texts.joinIntoString ("\n").contains ("\"Factory/Blank.xml\"")) << texts.joinIntoString ("\n");
    EXPECT_TRUE (texts.joinIntoString ("\n").contains ("\"Factory/Dust.xml\"")) << texts.joinIntoString ("\n");

    for (const auto& text : texts)
        EXPECT_TRUE (text.startsWith ("Error loading preset | ")) << text;

    // Dismissed, they do not come back from stepping past the same files again.
    rig.clearIssues();
    for (int click = 0; click < 6; ++click)
        rig.bar->getNextButton().onClick();
    EXPECT_TRUE (rig.issueTexts().isEmpty()) << rig.issueTexts().joinIntoString ("\n");

    // Choosing a broken file in the browse menu says the same, each time it is chosen, and loads
    // nothing.
    rig.show ("Cloud");
    const auto browse = rig.bar->buildBrowseMenu();
    const auto dustID = idOfFile (browse, dust);
    ASSERT_NE (dustID, 0);
    rig.bar->handleBrowseMenuResult (browse, dustID);

    EXPECT_TRUE (rig.bus.names.isEmpty());
    EXPECT_EQ (rig.shownName(), "Cloud");
    ASSERT_EQ (rig.issueTexts().size(), 1);
    EXPECT_TRUE (rig.issueTexts()[0].contains ("\"Factory/Dust.xml\"")) << rig.issueTexts()[0];
    EXPECT_EQ (rig.bar->getPresetNameButton().getState(), juce::Button::buttonNormal);
}

TEST (EffectPanelPresetBar, TheArrowsStepFromTheLoadedFileWhateverNameIsStoredInIt)
{
    struct Case
    {
        const char* what;
        std::function<void (PresetBarRig&)> write;
        // From the first file: the voice count options met stepping next four times, then
        // previous four times.
        std::vector<int> forward, backward;
    };

    const std::vector<Case> cases {
        { "a stored name that is not the file name",
          [] (PresetBarRig& rig)
          {
              rig.writeSubPreset ("Factory/First.xml", 0);
              rig.writeSubPresetStoring ("Factory/Second.xml", 1, "Other Name");
              rig.writeSubPreset ("Factory/Third.xml", 2);
          },
          { 1, 2, 0, 1 }, { 0, 2, 1, 0 } },
        { "an empty stored name",
          [] (PresetBarRig& rig)
          {
              rig.writeSubPreset ("Factory/First.xml", 0);
              rig.writeSubPresetStoring ("Factory/Second.xml", 1, "");
              rig.writeSubPreset ("Factory/Third.xml", 2);
          },
          { 1, 2, 0, 1 }, { 0, 2, 1, 0 } },
        { "one name in two folders",
          [] (PresetBarRig& rig)
          {
              rig.writeSubPreset ("Factory/First.xml", 0);
              rig.writeSubPreset ("Factory/Warm.xml", 1);
              rig.writeSubPreset ("User/Warm.xml", 2);
          },
          { 1, 2, 0, 1 }, { 0, 2, 1, 0 } },
    };

    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        BarRig rig;
        each.write (rig);
        rig.show ("First");

        std::vector<int> forward, backward;

        for (size_t click = 0; click < each.forward.size(); ++click)
        {
            rig.bar->getNextButton().onClick();
            forward.push_back (rig.voiceCountOption());
        }

        for (size_t click = 0; click < each.backward.size(); ++click)
        {
            rig.bar->getPreviousButton().onClick();
            backward.push_back (rig.voiceCountOption());
        }

        EXPECT_EQ (forward, each.forward);
        EXPECT_EQ (backward, each.backward);
        EXPECT_TRUE (rig.issueTexts().isEmpty());
    }
}

TEST (EffectPanelPresetBar, AnotherPresetShownAfterALoadIsFoundByItsNameAgain)
{
    BarRig rig;
    rig.writeSubPreset ("Factory/First.xml", 0);
    rig.writeSubPresetStoring ("Factory/Second.xml", 1, "Other Name");
    rig.writeSubPreset ("Factory/Third.xml", 2);
    rig.show ("First");
    rig.bar->getNextButton().onClick();
    ASSERT_EQ (rig.shownName(), "Other Name");

    // A whole preset brings another sub-preset name: the file loaded before no longer counts.
    rig.show ("Third");
    rig.bar->getPreviousButton().onClick();
    EXPECT_EQ (rig.voiceCountOption(), 1);
    EXPECT_EQ (rig.shownName(), "Other Name");
}

TEST (EffectPanelPresetBar, ControlCharactersOfAStoredNameAreShownAsSpaces)
{
    BarRig rig;
    const auto file = rig.writeSubPresetStoring ("Factory/Odd.xml", 1, "warm&#10;chorus&#7;&#27;deep&#13;&#10;lfo");

    const auto browse = rig.bar->buildBrowseMenu();
    rig.bar->handleBrowseMenuResult (browse, idOfFile (browse, file));
    ASSERT_EQ (rig.voiceCountOption(), 1) << "the file did not load";
    ASSERT_TRUE (rig.nodeName().contains ("\n")) << "the node keeps the name as stored";

    EXPECT_EQ (rig.shownName(), "Warm Chorus Deep LFO");

    // Drawn, the bar looks exactly as with that plain name: one line, no boxes.
    const auto drawn = renderComponent (*rig.bar, 2.0f);
    saveSnapshotIfRequested (drawn, "preset-bar-control-characters");

    rig.show ("Warm Chorus Deep LFO");
    const auto expected = renderComponent (*rig.bar, 2.0f);

    ASSERT_EQ (drawn.getBounds(), expected.getBounds());
    int differing = 0;
    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
            differing += drawn.getPixelAt (x, y) == expected.getPixelAt (x, y) ? 0 : 1;
    EXPECT_EQ (differing, 0);

    // File names may hold them too; the browse menu shows them the same way.
    struct Case
    {
        juce::String name, shown;
    };
    for (const auto& each : { Case { "tab\there", "tab here" }, Case { "a\x1b\x07 b", "a  b" }, Case { "plain", "plain" },
                              Case { juce::String ("del") + juce::String::charToString (0x7f) + "x", "del x" } })
        EXPECT_EQ (ZRTStringHelpers::withoutControlCharacters (each.name), each.shown) << each.shown;
}

//==============================================================================
// The browse menu's walk with real links in the group folder: every real folder is entered once
// and every file listed once, and links that lead elsewhere still count.

TEST (EffectPanelPresetBar, TheBrowseMenuListsEveryFileOnceWhateverLinksTheFoldersHold)
{
    struct Case
    {
        const char* what;
        std::function<void (PresetBarRig&, const juce::File& outside)> link;
        std::vector<MenuEntry> expected;
    };

    const std::vector<MenuEntry> plainMenu {
        { "Factory", 0, true, true, {} },
        { "Air", 1, true, true, "Factory" },
        { "Bright LFO", 2, false, true, "Factory" },
        { "User", 0, false, true, {} },
        { "Mine", 3, false, true, "User" },
        { "-", 0, false, true, {} },
        { "Show user folder", 4, false, true, {} },
    };

    const std::vector<Case> cases {
        { "one link to its own folder",
          [] (PresetBarRig& rig, const juce::File&) { makeLink (rig.groupFolder().getChildFile ("Factory/a"), "."); }, plainMenu },
        { "two links to its own folder",
          [] (PresetBarRig& rig, const juce::File&)
          {
              makeLink (rig.groupFolder().getChildFile ("Factory/a"), ".");
              makeLink (rig.groupFolder().getChildFile ("Factory/b"), ".");
          },
          plainMenu },
        { "links to the parent and to the group from deeper down",
          [] (PresetBarRig& rig, const juce::File&)
          {
              makeLink (rig.groupFolder().getChildFile ("Factory/Deep/up"), "..");
              makeLink (rig.groupFolder().getChildFile ("Factory/Deep/top"), "../..");
              makeLink (rig.groupFolder().getChildFile ("User/up"), "..");
          },
          plainMenu },
        { "a link to the group folder beside the packs",
          [] (PresetBarRig& rig, const juce::File&) { makeLink (rig.groupFolder().getChildFile ("Loop"), "."); }, plainMenu },
        { "a pack linked in from elsewhere still has its submenu",
          [] (PresetBarRig& rig, const juce::File& outside) { makeLink (rig.groupFolder().getChildFile ("Shared"), outside.getFullPathName()); },
          {
              { "Factory", 0, true, true, {} },
              { "Air", 1, true, true, "Factory" },
              { "Bright LFO", 2, false, true, "Factory" },
              { "Shared", 0, false, true, {} },
              { "Lent", 3, false, true, "Shared" },
              { "User", 0, false, true, {} },
              { "Mine", 4, false, true, "User" },
              { "-", 0, false, true, {} },
              { "Show user folder", 5, false, true, {} },
          } },
    };

    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        BarRig rig;
        rig.writeSubPreset ("Factory/Air.xml", 0);
        rig.writeSubPreset ("Factory/Deep/Bright lfo.xml", 1);
        rig.writeSubPreset ("User/Mine.xml", 2);

        // Beside the sub-preset folders, in the test's own support folder.
        const auto outside = rig.supportFolder.getRoot().getChildFile ("Elsewhere");
        ASSERT_TRUE (outside.createDirectory());
        EXPECT_TRUE (rig.groupFolder().getChildFile ("Factory/Air.xml").copyFileTo (outside.getChildFile ("Lent.xml")));

        each.link (rig, outside);
        rig.show ("Air");

        const auto browse = rig.bar->buildBrowseMenu();
        EXPECT_EQ (entriesOf (browse.menu), each.expected);

        // The arrows' list holds each file once as well.
        const auto files = rig.actions()._getMasterFileList (PresetBarRig::group);
        juce::StringArray names;
        for (const auto& file : files)
            names.add (file.getFileNameWithoutExtension());
        EXPECT_EQ (names.size(), (int) browse.files.size()) << names.joinIntoString (", ");
    }
}

//==============================================================================
// A group of thousands of sub-presets: the arrows step through the listing kept from the last
// walk, walked again only when a folder of the group changed; the browse menu walks it again.

namespace
{
/** Gives the group's folders the time of a change made long ago, as packs installed earlier have. */
void settleFolders (PresetBarRig& rig)
{
    const auto hourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    EXPECT_TRUE (rig.groupFolder().setLastModificationTime (hourAgo));

    for (const auto& entry : juce::RangedDirectoryIterator (rig.groupFolder(), true, "*", juce::File::findDirectories))
        EXPECT_TRUE (entry.getFile().setLastModificationTime (hourAgo)) << entry.getFile().getFullPathName();
}
} // namespace

TEST (EffectPanelPresetBar, TheArrowsWalkTheGroupAgainOnlyWhenAFolderInItChanged)
{
    struct Case
    {
        const char* what;
        std::function<void (PresetBarRig&)> change;
        juce::String loadedAfter;
    };

    const std::vector<Case> cases {
        { "a file added in a folder two levels down", [] (PresetBarRig& rig) { rig.writeSubPreset ("Factory/Deep/Dew.xml", 3); }, "Dew" },
        { "a file removed in a folder two levels down",
          [] (PresetBarRig& rig) { EXPECT_TRUE (rig.groupFolder().getChildFile ("Factory/Deep/Blue.xml").deleteFile()); }, "Air" },
        { "a file removed in a sub-folder",
          [] (PresetBarRig& rig) { EXPECT_TRUE (rig.groupFolder().getChildFile ("Factory/Air.xml").deleteFile()); }, "Cloud" },
    };

    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        BarRig rig;
        // In listing order: Deep/Blue, Factory/Air, User/Cloud.
        rig.writeSubPreset ("Factory/Air.xml", 0);
        rig.writeSubPreset ("Factory/Deep/Blue.xml", 1);
        rig.writeSubPreset ("User/Cloud.xml", 2);
        settleFolders (rig);
        rig.show ("Air");

        rig.bar->getNextButton().onClick();
        EXPECT_EQ (rig.shownName(), "Cloud");
        EXPECT_EQ (rig.actions().getGroupWalkCount(), 1);

        rig.bar->getNextButton().onClick();
        EXPECT_EQ (rig.shownName(), "Blue");
        EXPECT_EQ (rig.actions().getGroupWalkCount(), 1) << "the second step walked the group again with nothing changed";

        each.change (rig);
        rig.bar->getNextButton().onClick();
        EXPECT_EQ (rig.shownName(), each.loadedAfter);
        EXPECT_EQ (rig.actions().getGroupWalkCount(), 2) << "the step after the change did not walk the group again";
    }
}

TEST (EffectPanelPresetBar, TheBrowseMenuWalksTheGroupAgainAndTheArrowsAndTheRandomButtonUseWhatItFound)
{
    BarRig rig;
    rig.writeSubPreset ("Factory/Air.xml", 0);
    rig.writeSubPreset ("Factory/Blue.xml", 1);
    ASSERT_TRUE (rig.userFolder().createDirectory());
    settleFolders (rig);
    rig.show ("Air");

    rig.bar->getNextButton().onClick();
    ASSERT_EQ (rig.actions().getGroupWalkCount(), 1);

    for (int opening = 1; opening <= 2; ++opening)
    {
        const auto browse = rig.bar->buildBrowseMenu();
        EXPECT_EQ (browse.files.size(), 2u);
        EXPECT_EQ (rig.actions().getGroupWalkCount(), 1 + opening) << "the menu's opening did not walk the group";
    }

    rig.bar->getPreviousButton().onClick();
    EXPECT_EQ (rig.shownName(), "Air");
    rig.bar->getRandomButton().setRandomSeed (3);
    EXPECT_EQ (rig.bar->getRandomButton().loadRandomSubPreset().getFileName(), "Blue.xml");
    EXPECT_EQ (rig.actions().getGroupWalkCount(), 3);
}
} // namespace pellix::test
