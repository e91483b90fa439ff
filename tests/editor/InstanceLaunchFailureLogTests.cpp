// Every place where an instance hands something to the desktop (the preset bar's user folder, the
// screenshot, the notices' buttons, the installer, an unreadable preset file): when that fails, the
// log line names the instance, as every other line it writes does.

#include "PresetBarTestRig.h"

#include "core/ZRTFolderManager.h"
#include "core/ZRTLogger.h"
#include "editor/ZRTEditorScreenshot.h"
#include "editor/ZRTEffectPanelPresetBar.h"
#include "presets/ZRTPresetActions.h"
#include "services/ZRTIssueDiskPermissionsFailed.h"
#include "services/ZRTIssueNoDiskAccess.h"
#include "services/ZRTUpdateFiles.h"
#include "services/ZRTUpdateOffers.h"
#include "support/LogEntries.h"
#include "support/MessagePump.h"

namespace pellix::test
{
namespace
{

// Runs the action of the first button whose text matches exactly and returns true. It returns
// false when none matches, so the caller's ASSERT_TRUE stops the case instead of silently skipping
// the launch.
bool pressButton (ZRTIssues::IssueBase& issue, const juce::String& text)
{
    for (const auto& button : issue.getButtonDescriptions())
    {
        if (button.buttonText == text)
        {
            button.action();
            return true;
        }
    }

    return false;
}
} // namespace

TEST (InstanceLaunchFailureLog, EveryLaunchAnInstanceAsksForNamesItWhenItFails)
{
    // label feeds SCOPED_TRACE, launch drives one code path that asks the desktop to open
    // something, and named builds the description the expected log line must contain.
    struct Case
    {
        const char* label;
        std::function<void (PresetBarRig&)> launch;
        std::function<juce::String (PresetBarRig&)> named; // what could not be opened, and where
    };

    const std::vector<Case> cases {
        { "the preset bar's user folder",
          [] (PresetBarRig& rig)
          {
              // A user preset is written before the menu is built. The ASSERT_NE below then
              // requires the show-user-folder item to have a nonzero id.
              rig.writeSubPreset ("User/Mine.xml");
              ZRTEffectPanelPresetBar bar (&rig.counting,
                                           { [] { return PresetBarRig::nodeID; }, [] { return PresetBarRig::group; } }, {});
              const auto browse = bar.buildBrowseMenu();
              ASSERT_NE (browse.showUserFolderItemID, 0);
              bar.handleBrowseMenuResult (browse, browse.showUserFolderItemID);
          },
          [] (PresetBarRig& rig) { return "the folder " + rig.userFolder().getFullPathName(); } },
        { "the screenshot",
          [] (PresetBarRig& rig)
          {
              std::unique_ptr<juce::AudioProcessorEditor> editor (rig.processor->createEditor());
              // save must return a non-default file. The expected line names the Shots folder, not
              // the saved file.
              ASSERT_NE (ZRTEditorScreenshot::save (*editor, "Pellix", rig.supportFolder.getRoot().getChildFile ("Shots"),
                                                    juce::Time (2026, 0, 2, 9, 5, 0, 0, true)),
                         juce::File());
          },
          [] (PresetBarRig& rig) { return "the folder " + rig.supportFolder.getRoot().getChildFile ("Shots").getFullPathName(); } },
        { "the folder of a permissions notice",
          [] (PresetBarRig& rig)
          {
              ZRTIssues::DiskPermissionsFailed issue (&rig.counting, rig.supportFolder.getRoot());
              ASSERT_TRUE (pressButton (issue, "Reveal folder"));
          },
          [] (PresetBarRig& rig) { return "the folder " + rig.supportFolder.getRoot().getFullPathName(); } },
        { "the link of the missing-folder notice",
          [] (PresetBarRig& rig)
          {
              ZRTIssues::NoDiskAccess issue (&rig.counting);
              ASSERT_TRUE (pressButton (issue, "Download installer"));
          },
          [] (PresetBarRig&) { return juce::String ("the web link https://quorvel.example/account/products"); } },
        { "the installer",
          [] (PresetBarRig& rig)
          {
              const auto installer = ZRTUpdateFiles::getInstallerFile ("1.4.0");
              // The installer is created with placeholder text, so openInstaller gets a file that
              // exists and the launch fails only because the launcher is set to fail.
              ASSERT_TRUE (installer.getParentDirectory().createDirectory().wasOk());
              ASSERT_TRUE (installer.replaceWithText ("package bytes"));
              ZRTUpdateOffers::openInstaller (&rig.counting, installer, "1.4.0", false, {});
          },
          [] (PresetBarRig&) { return "the installer " + ZRTUpdateFiles::getInstallerFile ("1.4.0").getFullPathName(); } },
        { "an unreadable preset file",
          [] (PresetBarRig& rig)
          {
              const auto file = ZRTFolderManager::getPresetsFolder().getChildFile ("Factory").getChildFile ("Broken.xml");
              ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
              // Truncated XML makes the load fail, and the failure surfaces as a queued issue.
              // Messages are pumped until one appears, then pressing "Yes" on the first issue
              // leads to the Factory folder being opened.
              ASSERT_TRUE (file.replaceWithText ("<Pellix><Meta"));
              rig.processor->getPresetManagerInterface()->getPresetActions()->loadDiskBasedPresetFile (file, "Factory");
              ASSERT_TRUE (pumpMessagesUntil ([&rig] { return ! rig.issues().empty(); }));
              ASSERT_TRUE (pressButton (*rig.issues().front(), "Yes"));
          },
          [] (PresetBarRig&) { return "the folder " + ZRTFolderManager::getPresetsFolder().getChildFile ("Factory").getFullPathName(); } },
    };

    // Each case gets a fresh rig, so the issues, launcher result and logger of one case cannot
    // reach the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        PresetBarRig rig;
        // Every open request made through this launcher now reports failure, which is the path
        // under test.
        rig.launcher.setResult (false);
        c.launch (rig);

        const auto line = "Could not open " + c.named (rig) + ": the opener could not be started";
        // What logEntriesContaining returns must equal this one line, tagged with the instance id
        // and WARN level. For the installer case it reads "[<id>][WARN ] Could not open the
        // installer <path>: the opener could not be started". On a mismatch, the whole log file is
        // printed.
        EXPECT_EQ (logEntriesContaining ("Could not open"),
                   "[" + rig.processor->getLogger()->getInstanceID() + "][WARN ] " + line)
            << ZRTLogger::getLogFile().loadFileAsString();
    }
}
} // namespace pellix::test
