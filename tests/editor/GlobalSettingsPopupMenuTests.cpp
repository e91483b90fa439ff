// The settings menu as data: its items with their ids, the ticks it shows for stored settings,
// what every item writes and posts, the developer items of a menu built in developer mode, the
// crash-report switch that gives a host its own signal handlers back, "Initialize preset" with a
// good, missing or unreadable default, and the developer resave.

#include "PresetBarTestRig.h"

#include "core/ZRTCrashHandler.h"
#include "core/ZRTGlobalInfoDefines.h"
#include "core/ZRTGlobalInfoInterface.h"
#include "core/ZRTLogger.h"
#include "editor/ZRTGlobalSettingsPopupMenu.h"
#include "parameters/ZRTSessionInfo.h"
#include "shell/ZRTProcessorProfiling.h"
#include "shell/samples/ZRTProcessorTestAudio.h"
#include "support/LogEntries.h"
#include "support/MessagePump.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

#include <csignal>

namespace pellix::test
{
namespace
{
// Drives the global settings popup menu as plain data through MenuRig. The rig builds the menu
// over a preset-bar rig, records the bus messages listed here, and finds items by their text
// through the menu's registered ids. Tests cover item order and submenu placement, developer items
// fixed at construction, ticks derived from stored settings, and what each item writes and posts.
// They also cover desktop launches and their failure log lines, crash-handler install and release,
// loading the user's default preset, the confirmed developer resave, and the test-sample chooser.
// The recorder only captures names in this list, so any other message goes unseen by every names
// check.
const juce::StringArray allMessages { "SUB_PRESET_LOAD_FINISHED", "EDITOR_SCALE_FACTOR_CHANGED", "ENABLE_OPEN_GL_CHANGED",
                                      "PROCESSOR_PROFILING_CHANGED", "TAKE_UI_SCREENSHOT", "SUB_PRESET_SAVED",
                                      "PRESET_LOAD_FINISHED" };

struct MenuRig : PresetBarRig
{
    // Subscribes before the menu exists, keeping the name and first value of each captured
    // message.
    BusRecorder bus { processor.get(), allMessages };
    std::unique_ptr<ZRTGlobalSettingsPopupMenu> menu;

    explicit MenuRig (bool devMode = false, ZRTFXGlobalOptionsConfig options = {})
    {
        // Developer mode is read when the menu is constructed, so it must be set before build.
        setDevMode (devMode);
        build (options);
    }

    ZRTGlobalInfoInterface& settings() { return *processor->getGlobalInfo(); }

    void setDevMode (bool on)
    {
        settings().setSetting (ZRTGlobalInfoDefines::DEV_FEATURES_MODE, on);
        // Reloads from disk so isDevFeaturesModeOn reflects the value just written; the assert
        // guards every later expectation about developer items.
        settings().loadFromDisk();
        ASSERT_EQ (settings().isDevFeaturesModeOn(), on);
    }

    void build (ZRTFXGlobalOptionsConfig options = {})
    {
        // The old menu is destroyed before the new one's constructor runs, so two menus never
        // exist at once.
        menu.reset();
        // The options switch the two optional submenus; { false, false } drops the seven tempo and
        // playback items.
        menu = std::make_unique<ZRTGlobalSettingsPopupMenu> (&counting, group, nodeID, options);
    }

    /** id -> text of every registered item, in id order. */
    juce::StringArray texts()
    {
        juce::StringArray result;
        for (const auto& record : menu->getRegisteredItems())
        {
            // A registered id without an item shows as "<missing>", so a stale registration fails
            // the comparison instead of dereferencing null.
            const auto* item = menu->findItem (record.itemID);
            result.add (item != nullptr ? item->text : "<missing>");
        }
        return result;
    }

    int idOf (const juce::String& text)
    {
        // Linear search by text; the first registered item with that text wins.
        for (const auto& record : menu->getRegisteredItems())
            if (menu->findItem (record.itemID)->text == text)
                return record.itemID;
        // An unknown text fails the test and returns 0, which is then passed on as an id.
        ADD_FAILURE() << "no item " << text;
        return 0;
    }

    // Returns triggerItem's result, which the tests assert for items that must exist.
    bool choose (const juce::String& text) { return menu->triggerItem (idOf (text)); }

    juce::StringArray tickedTexts()
    {
        juce::StringArray result;
        // updateTickStates returns the ids ticked now, and the texts are added in that same order.
        for (const auto id : menu->updateTickStates())
            result.add (menu->findItem (id)->text);
        return result;
    }
};

// Texts of every item a non-developer menu registers, in id order; ids start at 1, so "Initialize
// preset" is id 1 and "50%" is id 20.
const juce::StringArray commonItems {
    "Initialize preset", "Show user presets", "View manual", "Get help", "View logs", "Log crash reports",
    "Trace", "Debug", "Info", "Warning", "Error", "Focus",
    "0.25x", "0.5x", "Off", "2x", "4x",
    "Reset on start", "Reset on stop",
    "50%", "60%", "70%", "80%", "90%", "100%", "110%", "125%", "150%", "175%", "200%",
    "Low", "Medium", "High",
    "Enable OpenGL"
};

/** Processors built while it lives believe they run in `type`, as the wrapper makes them. */
struct ScopedWrapperType
{
    // The wrapper type is a static setting that applies to processors constructed afterwards; the
    // destructor resets it to undefined so later tests build ordinary processors.
    explicit ScopedWrapperType (juce::AudioProcessor::WrapperType type) { juce::AudioProcessor::setTypeOfNextNewPlugin (type); }
    ~ScopedWrapperType() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};

// The left array is taken by value, so concatenating onto commonItems leaves it unchanged.
juce::StringArray operator+ (juce::StringArray a, const juce::StringArray& b)
{
    a.addArray (b);
    return a;
}
} // namespace

TEST (GlobalSettingsPopupMenu, ItemsAreNumberedTopToBottomAndPlacedInTheirSubmenus)
{
    MenuRig rig;
    EXPECT_EQ (rig.texts(), commonItems);

    // Where each item sits: its submenu, by title.
    const auto submenuOf = [&] (const juce::String& text)
    {
        // An item found at the top level is in "main"; otherwise each submenu is searched
        // recursively, and its parent item's text names the place.
        for (juce::PopupMenu::MenuItemIterator top (rig.menu->getMenu()); top.next();)
        {
            if (top.getItem().text == text)
                return juce::String ("main");

            if (auto* sub = top.getItem().subMenu.get())
                for (juce::PopupMenu::MenuItemIterator it (*sub, true); it.next();)
                    if (it.getItem().text == text)
                        return top.getItem().text;
        }
        return juce::String ("nowhere");
    };

    struct Case
    {
        const char* item;
        const char* place;
    };

    for (const auto& each : { Case { "Initialize preset", "main" }, Case { "View manual", "main" }, Case { "Get help", "Support" },
                              Case { "Log crash reports", "Support" }, Case { "Focus", "Support" }, Case { "2x", "Internal BPM" },
                              Case { "Reset on stop", "Playback behavior" }, Case { "125%", "Window size" },
                              Case { "High", "Frame rate" }, Case { "Enable OpenGL", "main" } })
        EXPECT_EQ (submenuOf (each.item), each.place) << each.item;

    // Every item enabled and unticked until the menu is shown.
    for (juce::PopupMenu::MenuItemIterator it (rig.menu->getMenu(), true); it.next();)
    {
        // A freshly built menu has no ticks; ticks appear only when updateTickStates runs.
        EXPECT_TRUE (it.getItem().isEnabled) << it.getItem().text;
        EXPECT_FALSE (it.getItem().isTicked) << it.getItem().text;
    }

    // Without the two optional submenus the ids close up.
    rig.build ({ false, false });
    auto without = commonItems;
    // Indices 12 to 18 are the five tempo items and the two playback items; removing them moves
    // "50%" from id 20 to id 13.
    without.removeRange (12, 7);
    EXPECT_EQ (rig.texts(), without);
    EXPECT_EQ (rig.idOf ("50%"), 13);
}

TEST (GlobalSettingsPopupMenu, DeveloperItemsExistOnlyWhenDeveloperModeWasOnAtConstruction)
{
    MenuRig rig;

    // Switched on while the menu exists: still no developer items.
    rig.setDevMode (true);
    EXPECT_EQ (rig.texts(), commonItems);
    // The menu keeps the mode it was built with, so switching the setting afterwards leaves it
    // unchanged.
    EXPECT_FALSE (rig.menu->isDevModeOn());

    rig.build();
    // Rebuilt in developer mode, the menu appends the developer items after the common ones.
    EXPECT_EQ (rig.texts(), (commonItems + juce::StringArray { "Dev | Processor profiling", "Dev | Take screenshot", "Dev | Resave all subpresets" }));
    // The switch registered its feature, off.
    EXPECT_TRUE (rig.settings().hasDevFeature (ZRTProcessorProfiling::PROCESSOR_PROFILING_ID));
    EXPECT_FALSE (rig.settings().getDevFeatureValue (ZRTProcessorProfiling::PROCESSOR_PROFILING_ID));

    // Identifiers that are not upper-case words joined by "_" add nothing.
    const auto count = rig.menu->getRegisteredItems().size();
    // Both identifiers are rejected, the first for lower case and the second for its space, so the
    // item count stays the same.
    rig.menu->addDevFeatureItem ("lower_case", "X");
    rig.menu->addDevFeatureItem ("WITH SPACE", "X");
    EXPECT_EQ (rig.menu->getRegisteredItems().size(), count);
    // A valid identifier gets the next id, count + 1, and its text derived as "Dev | " plus the
    // words, even with an empty second argument.
    rig.menu->addDevFeatureItem ("EXTRA_SWITCH", {});
    EXPECT_EQ (rig.menu->findItem ((int) count + 1)->text, "Dev | Extra switch");
}

TEST (GlobalSettingsPopupMenu, InTheStandaloneTheTestSampleItemsComeFirst)
{
    // Set before the rig so its processor is built as standalone; the assert confirms it took
    // effect.
    ScopedWrapperType standalone (juce::AudioProcessor::wrapperType_Standalone);
    MenuRig rig (true);
    ASSERT_EQ (rig.processor->wrapperType, juce::AudioProcessor::wrapperType_Standalone);

    // In the standalone, the two test-sample items come before the other developer items.
    EXPECT_EQ (rig.texts(), (commonItems + juce::StringArray { "Dev | Play standalone test sample", "Dev | Choose standalone test sample",
                                                               "Dev | Processor profiling", "Dev | Take screenshot",
                                                               "Dev | Resave all subpresets" }));
}

TEST (GlobalSettingsPopupMenu, TicksFollowTheStoredValuesAndMissingOnesTickNothing)
{
    MenuRig rig;
    auto& settings = rig.settings();
    auto& globalTree = settings.getGlobalValueTree();
    auto& session = rig.processor->getSessionInfo()->getTree();

    // Removing a key makes the menu see that setting as missing.
    const auto remove = [&] (const juce::Identifier& key) { globalTree.removeProperty (key, nullptr); };

    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        juce::StringArray ticked;
    };

    const auto fresh = [&]
    {
        // Clears every key the cases write and resets the log level, so each case starts from the
        // defaults whatever ran before.
        for (const auto* key : { "EDITOR_SCALE_FACTOR", "FRAME_RATE_INDEX", "CRASH_LOG", "ENABLE_OPEN_GL", "NODE_START_RESET", "NODE_STOP_RESET" })
            remove (key);
        session.removeProperty (ZRTSessionInfoDefines::GLOBAL_BPM_SCALAR, nullptr);
        rig.processor->getLogger()->setLogLevel (ZRTLogLevel::Info);
    };

    // With nothing stored: the log level, "Off" (a missing scalar is 1) and "Reset on stop" (its
    // default is on); no window size, no frame rate.
    const juce::StringArray defaults { "Info", "Off", "Reset on stop" };

    // Scale 1.249 ticks "125%" but 1.27 ticks nothing, so a stored scale matches an item only
    // within less than 0.02. The text "0.5" is read as a number, and "big" ticks nothing. Frame
    // rate 7 and tempo 3x have no item and tick nothing, and a matching tempo replaces "Off".
    const std::vector<Case> cases {
        { "nothing stored", [] {}, defaults },
        { "scale 1.249", [&] { settings.setSetting (ZRTGlobalInfoDefines::EDITOR_SCALE_FACTOR, 1.249); }, defaults + juce::StringArray { "125%" } },
        { "scale 1.27", [&] { settings.setSetting (ZRTGlobalInfoDefines::EDITOR_SCALE_FACTOR, 1.27); }, defaults },
        { "scale as text", [&] { settings.setSetting (ZRTGlobalInfoDefines::EDITOR_SCALE_FACTOR, "0.5"); }, defaults + juce::StringArray { "50%" } },
        { "scale not a number", [&] { settings.setSetting (ZRTGlobalInfoDefines::EDITOR_SCALE_FACTOR, "big"); }, defaults },
        { "frame rate 1", [&] { settings.setSetting (ZRTGlobalInfoDefines::FRAME_RATE_INDEX, 1); }, defaults + juce::StringArray { "Medium" } },
        { "frame rate 7", [&] { settings.setSetting (ZRTGlobalInfoDefines::FRAME_RATE_INDEX, 7); }, defaults },
        { "tempo 2x", [&] { session.setProperty (ZRTSessionInfoDefines::GLOBAL_BPM_SCALAR, 2.0, nullptr); }, { "Info", "2x", "Reset on stop" } },
        { "tempo 3x", [&] { session.setProperty (ZRTSessionInfoDefines::GLOBAL_BPM_SCALAR, 3.0, nullptr); }, { "Info", "Reset on stop" } },
        { "playback resets flipped",
          [&]
          {
              settings.setSetting ("NODE_START_RESET", true);
              settings.setSetting ("NODE_STOP_RESET", false);
          },
          { "Info", "Off", "Reset on start" } },
        { "crash log, OpenGL", [&]
          {
              settings.setSetting (ZRTGlobalInfoDefines::CRASH_LOG, true);
              settings.setSetting (ZRTGlobalInfoDefines::ENABLE_OPEN_GL, true);
          },
          { "Log crash reports", "Info", "Off", "Reset on stop", "Enable OpenGL" } },
        { "log level focus", [&] { rig.processor->getLogger()->setLogLevel (ZRTLogLevel::Focus); }, { "Focus", "Off", "Reset on stop" } },
    };

    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        // fresh runs before arrange, so each case sees only its own changes.
        fresh();
        each.arrange();
        // Ticked texts come back in id order, which is why each expected list follows menu order.
        EXPECT_EQ (rig.tickedTexts(), each.ticked);

        // The menu's items carry exactly those ticks.
        juce::StringArray shown;
        // Checks that the returned ids agree with the isTicked flags that updateTickStates set on
        // the built menu.
        for (juce::PopupMenu::MenuItemIterator it (rig.menu->getMenu(), true); it.next();)
            if (it.getItem().isTicked)
                shown.add (it.getItem().text);
        EXPECT_EQ (shown, each.ticked);
    }

    // Undoes the keys and log level the last case changed.
    fresh();
}

TEST (GlobalSettingsPopupMenu, EveryItemWritesItsSettingAndPostsOnlyItsMessage)
{
    // Built in developer mode, so the profiling and screenshot items exist.
    MenuRig rig (true);
    auto& settings = rig.settings();
    const auto settingOf = [&] (const char* key) { return settings.getSetting (key, {}); };

    struct Case
    {
        const char* item;
        std::function<bool()> written;
        juce::StringArray posted;
    };

    // Frame rate, playback resets, tempo and log level post nothing. "Reset on stop" is ticked by
    // default, so choosing it turns NODE_STOP_RESET off. Log levels are stored as their index,
    // Trace 0 and Error 4.
    const std::vector<Case> cases {
        { "150%", [&] { return (double) settingOf ("EDITOR_SCALE_FACTOR") == 1.5; }, { "EDITOR_SCALE_FACTOR_CHANGED" } },
        { "50%", [&] { return (double) settingOf ("EDITOR_SCALE_FACTOR") == 0.5; }, { "EDITOR_SCALE_FACTOR_CHANGED" } },
        { "Low", [&] { return (int) settingOf ("FRAME_RATE_INDEX") == 0; }, {} },
        { "High", [&] { return (int) settingOf ("FRAME_RATE_INDEX") == 2; }, {} },
        { "Enable OpenGL", [&] { return (bool) settingOf ("ENABLE_OPEN_GL"); }, { "ENABLE_OPEN_GL_CHANGED" } },
        { "Reset on start", [&] { return (bool) settingOf ("NODE_START_RESET"); }, {} },
        { "Reset on stop", [&] { return ! (bool) settingOf ("NODE_STOP_RESET"); }, {} },
        { "0.5x", [&] { return (double) rig.processor->getSessionInfo()->getTree()["GLOBAL_BPM_SCALAR"] == 0.5; }, {} },
        { "4x", [&] { return rig.processor->getSessionInfo()->getTempoScalar() == 4.0f; }, {} },
        { "Error", [&] { return rig.processor->getLogger()->getLogLevel() == ZRTLogLevel::Error && (int) settingOf ("LOG_LEVEL") == 4; }, {} },
        { "Trace", [&] { return rig.processor->getLogger()->getLogLevel() == ZRTLogLevel::Trace && (int) settingOf ("LOG_LEVEL") == 0; }, {} },
        { "Dev | Processor profiling", [&] { return settings.getDevFeatureValue (ZRTProcessorProfiling::PROCESSOR_PROFILING_ID); },
          { "PROCESSOR_PROFILING_CHANGED" } },
        { "Dev | Take screenshot", [] { return true; }, { "TAKE_UI_SCREENSHOT" } },
    };

    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.item);
        // Cleared first, so names hold only what this item posts.
        rig.bus.clear();
        ASSERT_TRUE (rig.choose (each.item));
        EXPECT_TRUE (each.written());
        EXPECT_EQ (rig.bus.names, each.posted);
    }

    // The profiling switch posts its new value; choosing it again turns it off.
    ASSERT_EQ (rig.bus.firstValues.size(), 1);
    rig.bus.clear();
    // Profiling was switched on by the cases above, so choosing it again toggles it off and posts
    // false.
    rig.choose ("Dev | Processor profiling");
    EXPECT_FALSE (settings.getDevFeatureValue (ZRTProcessorProfiling::PROCESSOR_PROFILING_ID));
    EXPECT_EQ (rig.bus.firstValues, juce::Array<juce::var> { false });

    // Settings reach the file at once.
    const auto stored = juce::parseXML (settings.getGlobalSettingsFile());
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("FRAME_RATE_INDEX"), "2");
    EXPECT_EQ (stored->getDoubleAttribute ("EDITOR_SCALE_FACTOR"), 0.5);
}

TEST (GlobalSettingsPopupMenu, LinksAndFoldersGoThroughTheDesktop)
{
    MenuRig rig;

    // Order matters: the expected launch lists follow the order in which these items are chosen.
    for (const auto* item : { "Show user presets", "View logs", "Get help", "View manual" })
        ASSERT_TRUE (rig.choose (item)) << item;

    // Reveals go to the user preset folder and the log folder; links go to the support page and
    // the manual, in choice order.
    EXPECT_EQ (rig.launched (ZRTPlatformLauncher::Kind::Reveal),
               (juce::StringArray { rig.userFolder().getFullPathName(), ZRTLogger::getLogFile().getParentDirectory().getFullPathName() }));
    EXPECT_EQ (rig.launched (ZRTPlatformLauncher::Kind::WebLink),
               (juce::StringArray { "https://quorvel.example/support", "https://quorvel.example/pellix-manual" }));
    // Launching anything posts nothing on the bus.
    EXPECT_TRUE (rig.bus.names.isEmpty());
}

TEST (GlobalSettingsPopupMenu, ALinkOrFolderThatCannotBeOpenedIsNamedInTheLog)
{
    MenuRig rig;
    // Every launch now reports failure, so each item must log a line instead.
    rig.launcher.setResult (false);

    struct Case
    {
        const char* item;
        juce::String logged;
    };

    const Case cases[] {
        { "View manual", "Could not open the manual https://quorvel.example/pellix-manual" },
        { "Get help", "Could not open the support page https://quorvel.example/support" },
        { "View logs", "Could not open the log folder " + ZRTLogger::getLogFile().getParentDirectory().getFullPathName() },
        { "Show user presets", "Could not open the folder " + rig.userFolder().getFullPathName() },
    };

    // Tagged as every other line of the instance that asked.
    const auto& instanceID = rig.processor->getLogger()->getInstanceID();
    // Writes a reference line through the instance's own stream to pin down the expected tag
    // format.
    rig.processor->getLogStream() << ZRTLoggerStream::warn << "An entry of the instance";
    EXPECT_EQ (logEntriesContaining ("An entry of the instance"), "[" + instanceID + "][WARN ] An entry of the instance");

    for (const auto& c : cases)
    {
        ASSERT_TRUE (rig.choose (c.item)) << c.item;
        // Each failure line is the item's message plus a fixed suffix, tagged with the instance id
        // and WARN like the reference line.
        const auto line = c.logged + ": the opener could not be started";
        EXPECT_EQ (logEntriesContaining (line), "[" + instanceID + "][WARN ] " + line)
            << c.item << "\n" << ZRTLogger::getLogFile().loadFileAsString();
    }
}

TEST (GlobalSettingsPopupMenu, CrashReportsSwitchedTwiceLeaveTheHostsHandlersInPlace)
{
    int count = 0;
    // Fills count and returns the signals the crash handler takes over.
    const auto* signals = ZRTCrashHandler::getHandledSignals (count);

    // The host's own handler on every recorded signal.
    struct sigaction host {};
    // A captureless lambda converts to a plain function pointer, giving a distinct handler to
    // compare against.
    host.sa_handler = [] (int) {};
    sigemptyset (&host.sa_mask);
    std::vector<struct sigaction> original ((size_t) count);

    for (int i = 0; i < count; ++i)
        ASSERT_EQ (::sigaction (signals[i], &host, &original[(size_t) i]), 0);

    // True only if every handled signal still has the test's host handler.
    const auto hostHandlersInPlace = [&]
    {
        for (int i = 0; i < count; ++i)
        {
            struct sigaction now {};
            ::sigaction (signals[i], nullptr, &now);
            if (now.sa_handler != host.sa_handler)
                return false;
        }
        return true;
    };

    {
        MenuRig rig;
        // Precondition: no crash handler is installed before the switch is used.
        ASSERT_FALSE (ZRTCrashHandler::isInstalled());

        rig.choose ("Log crash reports");
        EXPECT_TRUE ((bool) rig.settings().getSetting (ZRTGlobalInfoDefines::CRASH_LOG, false));
        EXPECT_TRUE (rig.processor->getLogger()->areCrashReportsEnabled());
        EXPECT_TRUE (ZRTCrashHandler::isInstalled());
        // Installing the crash handler replaces the host's handlers.
        EXPECT_FALSE (hostHandlersInPlace());
        EXPECT_EQ (rig.tickedTexts()[0], "Log crash reports");

        rig.choose ("Log crash reports");
        EXPECT_FALSE ((bool) rig.settings().getSetting (ZRTGlobalInfoDefines::CRASH_LOG, true));
        EXPECT_FALSE (rig.processor->getLogger()->areCrashReportsEnabled());
        EXPECT_FALSE (ZRTCrashHandler::isInstalled());
        EXPECT_TRUE (hostHandlersInPlace()) << "the signals were not given back to the host's handlers";

        // Another instance that records crashes keeps recording when this one stops.
        rig.choose ("Log crash reports");
        {
            auto other = std::make_unique<PellixAudioProcessor>();
            EXPECT_TRUE (other->getLogger()->areCrashReportsEnabled());
            // This instance stops, but the handler stays while another instance still records
            // crashes.
            rig.choose ("Log crash reports");
            EXPECT_TRUE (ZRTCrashHandler::isInstalled());
            EXPECT_FALSE (hostHandlersInPlace());
        }
        // Destroying the other processor, the last one recording, gives the signals back.
        EXPECT_TRUE (hostHandlersInPlace());
    }

    EXPECT_TRUE (hostHandlersInPlace());

    // Restores whatever handlers existed before the test.
    for (int i = 0; i < count; ++i)
        ::sigaction (signals[i], &original[(size_t) i], nullptr);
}

TEST (GlobalSettingsPopupMenu, InitializePresetLoadsTheUsersDefaultBetweenAFadeOutAndIn)
{
    MenuRig rig;
    // Voice count 5 and a different node name make both effects of the load visible.
    rig.writeSubPreset ("User/DEFAULT.xml", 5);
    rig.setNodeName ("Something else");

    ASSERT_TRUE (rig.choose ("Initialize preset"));

    EXPECT_EQ (rig.voiceCountOption(), 5);
    // Loading renames the node after the file.
    EXPECT_EQ (rig.nodeName(), "DEFAULT");
    // The fade around the load is done by the processor's sub-preset actions, through the
    // processor itself rather than this menu's interface: counted in the presets tests.
    EXPECT_EQ (rig.bus.names, juce::StringArray { "SUB_PRESET_LOAD_FINISHED" });
    // The first value carried by that message is the plugin's name.
    EXPECT_EQ (rig.bus.firstValues[0].toString(), "Pellix");
    // A successful load raises no issue.
    EXPECT_TRUE (rig.issues().empty());

    // Saved as "Default" on a file system that tells case apart, it is still the default.
    rig.userFolder().getChildFile ("DEFAULT.xml").deleteFile();
    rig.writeSubPreset ("User/Default.xml", 1);
    EXPECT_TRUE (rig.menu->initializeSubPreset());
    EXPECT_EQ (rig.voiceCountOption(), 1);
}

TEST (GlobalSettingsPopupMenu, AMissingOrUnreadableDefaultIsReportedAndTheSoundIsNotFaded)
{
    const juce::String notFound ("Default Preset Not Found | Missing \"DEFAULT\" preset in the User folder. | "
                                 "Please save a \"DEFAULT\" preset and try again.");

    struct Case
    {
        const char* what;
        std::function<void (MenuRig&)> arrange;
    };

    // No case leaves a readable User/DEFAULT.xml: a missing folder, another file, a directory, bad
    // or foreign XML, an empty file, or a default only in Factory.
    const std::vector<Case> cases {
        { "no User folder", [] (MenuRig&) {} },
        { "no file", [] (MenuRig& rig) { rig.writeSubPreset ("User/Other.xml", 1); } },
        { "a folder of that name", [] (MenuRig& rig) { rig.userFolder().getChildFile ("DEFAULT.xml").createDirectory(); } },
        { "not XML", [] (MenuRig& rig) { rig.writeText ("User/DEFAULT.xml", "this is not a preset <"); } },
        { "foreign XML", [] (MenuRig& rig) { rig.writeText ("User/DEFAULT.xml", "<Something><Else/></Something>"); } },
        { "empty", [] (MenuRig& rig) { rig.writeText ("User/DEFAULT.xml", {}); } },
        { "a default in a factory folder only", [] (MenuRig& rig) { rig.writeSubPreset ("Factory/DEFAULT.xml", 1); } },
    };

    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        MenuRig rig;
        each.arrange (rig);
        // Voice count 4 before the attempt; still 4 afterwards shows nothing was loaded.
        rig.setVoiceCountOption (4);
        rig.bus.clear();

        ASSERT_TRUE (rig.choose ("Initialize preset"));

        // Every case raises the same not-found issue, whatever the reason.
        EXPECT_EQ (rig.issueTexts(), juce::StringArray { notFound });
        EXPECT_EQ (rig.voiceCountOption(), 4);
        // No fade is counted, so the file is checked before the sound is touched.
        EXPECT_EQ (rig.counting.fadeOuts.load(), 0) << "the sound was faded for a file that cannot be loaded";
        EXPECT_EQ (rig.counting.fadeIns.load(), 0);
        EXPECT_TRUE (rig.bus.names.isEmpty());
    }
}

TEST (GlobalSettingsPopupMenu, TheResaveWritesEveryFactoryPresetToTheDesktopAndGivesTheUserTheirSoundBack)
{
    TemporaryFolder home;
    // HOME points to a temporary folder and XDG_DESKTOP_DIR is unset, so the desktop resolves
    // inside it, as asserted below.
    ScopedEnvironment homeVariable ("HOME", home.getRoot().getFullPathName().toStdString());
    ScopedEnvironment desktopVariable ("XDG_DESKTOP_DIR", std::nullopt);

    MenuRig rig (true);
    // Only readable presets under Factory, nested folders included, are expected in the output;
    // Broken.xml, the loose file, and the User and user folders are left out.
    rig.writeSubPreset ("Factory/Air.xml", 0);
    rig.writeSubPreset ("Factory/Pack/Blue.xml", 1);
    rig.writeText ("Factory/Broken.xml", "not a preset");
    rig.writeSubPreset ("Loose.xml", 2);
    rig.writeSubPreset ("User/Mine.xml", 3);
    rig.writeSubPreset ("user/Lower.xml", 3);
    // An older file in the factory folder: written again with this version.
    const auto old = rig.groupFolder().getChildFile ("Factory/Air.xml");
    // Lowers the version text in Air.xml; the resaved copy must carry 1.3.0 again.
    old.replaceWithText (old.loadFileAsString().replace ("1.3.0", "1.0.0"));

    // The user's current state, which must be restored after every preset is loaded and written.
    rig.setVoiceCountOption (4);
    rig.setNodeName ("My own sound");

    ASSERT_TRUE (rig.choose ("Dev | Resave all subpresets"));

    // It asks first; nothing happens before "Yes".
    const auto issues = rig.issues();
    ASSERT_EQ (issues.size(), 1u);
    EXPECT_EQ (rig.issueTexts()[0], "Resave all subpresets | This will resave all non-User subpresets to the desktop. | "
                                    "Are you sure you wish to continue?");
    const auto buttons = issues[0]->getButtonDescriptions();
    ASSERT_EQ (buttons.size(), 2u);
    EXPECT_EQ (buttons[0].buttonText, "Yes");
    EXPECT_EQ (buttons[1].buttonText, "No");

    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    ASSERT_TRUE (desktop.isAChildOf (home.getRoot())) << desktop.getFullPathName();
    const auto output = desktop.getChildFile ("Resaved SubPresets - Pellix");

    // Answering No writes nothing.
    buttons[1].action();
    EXPECT_FALSE (output.exists());

    // Answering Yes resaves at once; the output is checked right after, without pumping messages.
    buttons[0].action();

    juce::StringArray written;
    for (const auto& file : output.findChildFiles (juce::File::findFiles, true))
        written.add (file.getRelativePathFrom (output));
    // Sorted so the comparison does not depend on the file system's listing order.
    written.sort (false);
    EXPECT_EQ (written, (juce::StringArray { "Factory/Air.xml", "Factory/Pack/Blue.xml" }));

    juce::String error;
    const auto air = ZRTSubPresetActions::readSubPresetFile (output.getChildFile ("Factory/Air.xml"), error);
    EXPECT_EQ (air.getChildWithName ("Meta").getProperty ("VERSION").toString(), "1.3.0");
    EXPECT_EQ (air.getChildWithName ("Meta").getProperty ("PRODUCT_ID").toString(), "pellix");
    EXPECT_EQ (air.getChildWithName ("Node_Properties").getProperty ("SubPresetName").toString(), "Air");
    const auto blue = ZRTSubPresetActions::readSubPresetFile (output.getChildFile ("Factory/Pack/Blue.xml"), error);
    EXPECT_EQ ((int) blue.getChildWithName ("Node_Properties").getProperty (ZRTPellixNodeInfo::VoiceCountOptionPropertyIdentifier), 1);

    // The user's sound and name are back, and the bar hears about it.
    EXPECT_EQ (rig.voiceCountOption(), 4);
    EXPECT_EQ (rig.nodeName(), "My own sound");
    // The resave and restore post three captured messages; only their count is checked.
    EXPECT_EQ (rig.bus.names.size(), 3) << rig.bus.names.joinIntoString (", ");
    // When done, the output folder is revealed on the desktop.
    EXPECT_EQ (rig.launched (ZRTPlatformLauncher::Kind::Reveal), juce::StringArray { output.getFullPathName() });
}

TEST (GlobalSettingsPopupMenu, TheTestSampleComesFromTheDialogAndTicksWhileItExists)
{
    TemporaryFolder samples;
    const auto sample = samples.file ("loop.wav");
    // Any existing file will do, since only its path is stored.
    sample.replaceWithText ("RIFF");

    ScopedWrapperType standalone (juce::AudioProcessor::wrapperType_Standalone);
    MenuRig rig (true);

    // Answers the next chooser with this file and records each request made.
    ZRTAsyncFileChooser::ScopedAnswer answer (sample);
    ASSERT_TRUE (rig.choose ("Dev | Choose standalone test sample"));
    ASSERT_EQ (answer.getRequests().size(), 1u);
    EXPECT_EQ (answer.getRequests()[0].title, "Test Sample choice");
    EXPECT_EQ (answer.getRequests()[0].patterns, "*.wav");
    EXPECT_EQ (answer.getRequests()[0].flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);

    const auto& key = ZRTProcessorTestAudio::STANDALONE_TEST_SAMPLE_PATH_ID;
    // The answer arrives through the message loop, so messages are pumped until the path is
    // stored.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rig.settings().getSetting (key, {}).toString() == sample.getFullPathName(); }));
    EXPECT_TRUE (rig.tickedTexts().contains ("Dev | Choose standalone test sample"));

    // The tick follows the file's existence, checked each time ticks are updated.
    sample.deleteFile();
    EXPECT_FALSE (rig.tickedTexts().contains ("Dev | Choose standalone test sample"));

    // A menu gone before the dialog answers stores nothing.
    answer.setAnswer (samples.file ("other.wav"));
    rig.choose ("Dev | Choose standalone test sample");
    // The menu is destroyed before messages are pumped, so other.wav must not be stored and the
    // earlier path remains.
    rig.menu.reset();
    pumpMessagesFor (50);
    EXPECT_EQ (rig.settings().getSetting (key, {}).toString(), sample.getFullPathName());
}

TEST (GlobalSettingsPopupMenu, TheDialogStartsInTheDevelopersSampleFolderWhenThereIsOne)
{
    TemporaryFolder tree;
    const auto core = tree.getRoot().getChildFile ("work").getChildFile ("quorvel_core");
    // The executable sits three levels below core, under build/bin.
    const auto executable = core.getChildFile ("build").getChildFile ("bin").getChildFile ("host");
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    // With no audio folder in core, the dialog starts in the user's documents.
    EXPECT_EQ (ZRTGlobalSettingsPopupMenu::getTestSampleStartFolder (executable), documents);
    core.getChildFile ("audio").createDirectory();
    EXPECT_EQ (ZRTGlobalSettingsPopupMenu::getTestSampleStartFolder (executable), core.getChildFile ("audio"));
    // An executable outside such a tree also starts in documents.
    EXPECT_EQ (ZRTGlobalSettingsPopupMenu::getTestSampleStartFolder (tree.file ("elsewhere/host")), documents);
}

TEST (GlobalSettingsPopupMenu, AnItemChosenAfterTheMenuWentDoesNothing)
{
    MenuRig rig;
    // The item's action is copied out before the menu is destroyed.
    const auto action = rig.menu->findItem (rig.idOf ("Enable OpenGL"))->action;
    ASSERT_TRUE (action != nullptr);

    rig.menu.reset();
    // Run after the menu is gone, it changes no setting and posts nothing.
    action();

    EXPECT_FALSE ((bool) rig.settings().getSetting (ZRTGlobalInfoDefines::ENABLE_OPEN_GL, false));
    EXPECT_TRUE (rig.bus.names.isEmpty());
}

TEST (GlobalSettingsPopupMenu, ItemTexts)
{
    EXPECT_EQ (ZRTGlobalSettingsPopupMenu::getTempoScalarText (0.25f), "0.25x");
    // A scalar of 1 shows as "Off"; the others show as the number followed by "x".
    EXPECT_EQ (ZRTGlobalSettingsPopupMenu::getTempoScalarText (1.0f), "Off");
    EXPECT_EQ (ZRTGlobalSettingsPopupMenu::getTempoScalarText (4.0f), "4x");
    // Index 3 is "Warning", following the menu order Trace, Debug, Info, Warning, Error.
    EXPECT_EQ (ZRTGlobalSettingsPopupMenu::getLogLevelItemText (3), "Warning");
    EXPECT_EQ (ZRTGlobalSettingsPopupMenu::getManualAddress(), "https://quorvel.example/pellix-manual");
    // An identifier becomes "Dev | " plus its words, with underscores turned into spaces and only
    // the first letter kept upper-case.
    EXPECT_EQ (ZRTGlobalSettingsPopupMenuBase::getDevFeatureText ("PROCESSOR_PROFILING"), "Dev | Processor profiling");
}
} // namespace pellix::test
