// The top bar's save button with real files in a temporary support folder: where a sub-preset may
// be saved, which names are refused and with which message, what a save writes and posts, a
// refusal or failed write that changes nothing, the dialog's answer arriving after a click, and a
// permission failure met by an unprivileged user.

#include "PresetBarTestRig.h"

#include "editor/ZRTTopBarSaveButton.h"
#include "services/ZRTIssueDiskPermissionsFailed.h"
#include "support/ChildTestProcess.h"
#include "support/GuiTestSupport.h"
#include "support/MessagePump.h"
#include "support/ScopedFileSizeLimit.h"

#include <algorithm>
#include <grp.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace pellix::test
{
namespace
{
using SaveResult = ZRTTopBarSaveButton::SaveResult;

struct SaveRig : PresetBarRig
{
    ZRTTopBarSaveButton button { &counting };
    BusRecorder bus { processor.get(), { ZRTTopBarSaveButton::SUB_PRESET_SAVED } };

    SaveRig()
    {
        button.setSubPresetMode (nodeID, group);
        userFolder().createDirectory();
    }
};

constexpr const char* unprivilegedChildFlag = "PELLIX_TEST_UNPRIVILEGED_SAVE_CHILD";

/** Makes this process an unprivileged user ("nobody") for file access and makes it root again
    afterwards: the saved user id stays root, so the test can tidy its folders up. */
class ScopedUnprivilegedUser
{
public:
    ScopedUnprivilegedUser()
    {
        mGroupCount = ::getgroups (static_cast<int> (std::size (mGroups)), mGroups);
        mDropped = mGroupCount >= 0 && ::setgroups (0, nullptr) == 0 && ::setresgid (65534, 65534, 0) == 0
                   && ::setresuid (65534, 65534, 0) == 0 && ::geteuid() != 0;
    }

    ~ScopedUnprivilegedUser()
    {
        const bool restored = ::setresuid (0, 0, 0) == 0 && ::setresgid (0, 0, 0) == 0
                              && ::setgroups (static_cast<size_t> (std::max (mGroupCount, 0)), mGroups) == 0;
        EXPECT_TRUE (restored) << "could not become root again";
    }

    bool dropped() const noexcept { return mDropped; }

    ScopedUnprivilegedUser (const ScopedUnprivilegedUser&) = delete;
    ScopedUnprivilegedUser& operator= (const ScopedUnprivilegedUser&) = delete;

private:
    gid_t mGroups[64] {};
    int mGroupCount = 0;
    bool mDropped = false;
};
} // namespace

TEST (TopBarSaveButton, TheUserFolderAndItsSiblingsAreValidPlacesAndNothingElse)
{
    SaveRig rig;
    const auto invalid = juce::String ("Invalid preset location | Please select a valid location such as the \"User\" folder. | ");

    struct Case
    {
        juce::File file;
        SaveResult expected;
    };

    const std::vector<Case> cases {
        { rig.userFolder().getChildFile ("Mine.xml"), SaveResult::Saved },
        { rig.groupFolder().getChildFile ("Factory").getChildFile ("Sibling.xml"), SaveResult::Saved },
        { rig.groupFolder().getChildFile ("Group level.xml"), SaveResult::InvalidLocation },
        { rig.userFolder().getChildFile ("Deeper").getChildFile ("Too deep.xml"), SaveResult::InvalidLocation },
        // The folder of another product's node: the same depth below "SubPresets", not this group.
        { rig.subPresetsRoot().getChildFile ("Other").getChildFile ("User").getChildFile ("Elsewhere.xml"), SaveResult::InvalidLocation },
        // File names tell case apart here: "pellix" is another folder than the group's.
        { rig.subPresetsRoot().getChildFile ("pellix").getChildFile ("User").getChildFile ("Case.xml"), SaveResult::InvalidLocation },
        { rig.supportFolder.getRoot().getChildFile ("Loose.xml"), SaveResult::InvalidLocation },
    };

    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.file.getFullPathName());
        each.file.getParentDirectory().createDirectory();
        rig.clearIssues();

        EXPECT_EQ (rig.button.saveToFile (each.file), each.expected);
        EXPECT_EQ (each.file.existsAsFile(), each.expected == SaveResult::Saved);

        if (each.expected == SaveResult::InvalidLocation)
            EXPECT_EQ (rig.issueTexts(), juce::StringArray { invalid });
        else
            EXPECT_TRUE (rig.issues().empty());
    }
}

TEST (TopBarSaveButton, NamesAreCheckedInOrderAndARefusalChangesNothing)
{
    struct Case
    {
        juce::String fileName;
        SaveResult expected;
        juce::String issue;   // message | sub-message, empty for a save
        juce::String written; // the file name written, for a save
    };

    const std::vector<Case> cases {
        { ".xml", SaveResult::EmptyName, "Empty preset name | Enter a name for your preset, and try again.", {} },
        { "   .xml", SaveResult::EmptyName, "Empty preset name | Enter a name for your preset, and try again.", {} },
        { "a?b:c.xml", SaveResult::ForbiddenCharacters, "Incompatible preset name | Preset names cannot contain \":?\"", {} },
        { "x*y|z<w>v\"u\\t.xml", SaveResult::ForbiddenCharacters,
          "Incompatible preset name | Preset names cannot contain \"<>\"\\|*\"", {} },
        // The dialog may hand back a name without the extension, or with it in other case.
        { "No extension", SaveResult::Saved, {}, "No extension.xml" },
        { "Shouting.XML", SaveResult::Saved, {}, "Shouting.xml" },
        { "Warm Chorus.xml", SaveResult::Saved, {}, "Warm Chorus.xml" },
    };

    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.fileName);
        SaveRig rig;
        rig.setNodeName ("Old one");

        EXPECT_EQ (rig.button.saveToFile (rig.userFolder().getChildFile (each.fileName)), each.expected);

        if (each.expected == SaveResult::Saved)
        {
            const auto written = rig.userFolder().getChildFile (each.written);
            EXPECT_TRUE (written.existsAsFile());
            EXPECT_EQ (rig.nodeName(), written.getFileNameWithoutExtension());
            EXPECT_EQ (rig.userFolder().findChildFiles (juce::File::findFiles, false).size(), 1);
            EXPECT_TRUE (rig.issues().empty());
        }
        else
        {
            // Refused before anything changed: no file, the node still names its old preset, no
            // message, no analytics.
            EXPECT_EQ (rig.userFolder().findChildFiles (juce::File::findFiles, false).size(), 0);
            EXPECT_EQ (rig.nodeName(), "Old one");
            EXPECT_TRUE (rig.bus.names.isEmpty());
            EXPECT_EQ (rig.counting.analytics.count (ZRTEventType::TopBarPresetSaved), 0);
            ASSERT_EQ (rig.issues().size(), 1u);
            EXPECT_EQ (rig.issueTexts()[0], each.issue + " | ");
        }
    }
}

TEST (TopBarSaveButton, ASaveWritesTheNodeWithMetaDataReplacesAnOldFileAndTellsTheBar)
{
    SaveRig rig;
    const auto target = rig.userFolder().getChildFile ("Lush.xml");
    target.replaceWithText ("an older file of that name");
    rig.setVoiceCountOption (4);

    ASSERT_EQ (rig.button.saveToFile (target), SaveResult::Saved);

    juce::String error;
    const auto saved = ZRTSubPresetActions::readSubPresetFile (target, error);
    ASSERT_TRUE (saved.isValid()) << error;
    const auto meta = saved.getChildWithName ("Meta");
    EXPECT_EQ (meta.getProperty ("PRODUCT_ID").toString(), "pellix");
    EXPECT_EQ (meta.getProperty ("VERSION").toString(), "1.3.0");
    const auto properties = saved.getChildWithName ("Node_Properties");
    EXPECT_EQ (static_cast<int> (properties.getProperty (ZRTPellixNodeInfo::VoiceCountOptionPropertyIdentifier)), 4);
    EXPECT_EQ (properties.getProperty (ZRTNodeBasePropertyIdentifiers::SubPresetName).toString(), "Lush");
    EXPECT_TRUE (target.loadFileAsString().startsWith ("<?xml"));
    EXPECT_TRUE (target.loadFileAsString().contains ("\r\n"));

    EXPECT_EQ (rig.nodeName(), "Lush");
    EXPECT_EQ (rig.bus.names, juce::StringArray { "SUB_PRESET_SAVED" });
    EXPECT_EQ (rig.bus.firstValues[0].toString(), "Pellix");
    EXPECT_EQ (rig.counting.analytics.count (ZRTEventType::TopBarPresetSaved), 1);

    // No temporary file is left beside it.
    EXPECT_EQ (rig.userFolder().findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false).size(), 1);
    EXPECT_EQ (rig.userFolder().findChildFiles (juce::File::findFiles, false).size(), 1);
}

TEST (TopBarSaveButton, AClickOpensTheDialogInTheUserFolderAndSavesWhatComesBack)
{
    SaveRig rig;
    const auto chosen = rig.userFolder().getChildFile ("From the dialog.xml");
    ZRTAsyncFileChooser::ScopedAnswer answer (chosen);

    rig.button.setBounds (0, 0, 24, 24);
    rig.button.mouseDown (MouseEvents::leftDown (rig.button, { 12.0f, 12.0f }));

    ASSERT_EQ (answer.getRequests().size(), 1u);
    const auto& request = answer.getRequests()[0];
    EXPECT_EQ (request.title, "Save preset");
    EXPECT_EQ (request.startLocation, rig.userFolder());
    EXPECT_EQ (request.patterns, "*.xml");
    EXPECT_EQ (request.flags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting);
    EXPECT_FALSE (rig.button.getToggleState()) << "the click toggled the button";

    // The answer comes from the message loop, as a real dialog's does.
    EXPECT_FALSE (chosen.existsAsFile());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return chosen.existsAsFile(); }));
    EXPECT_EQ (rig.bus.count ("SUB_PRESET_SAVED"), 1);

    // Cancelling saves nothing.
    answer.setAnswer ({});
    rig.button.openSaveDialog();
    pumpMessagesFor (50);
    EXPECT_EQ (rig.bus.count ("SUB_PRESET_SAVED"), 1);
    EXPECT_EQ (rig.userFolder().findChildFiles (juce::File::findFiles, false).size(), 1);
}

TEST (TopBarSaveButton, ANameThatBecomesAnExistingFileIsReplacedOnlyAfterTheUserSaysYes)
{
    // The dialog warns about the name as typed; ".xml" is added after it answered.
    struct Case
    {
        juce::String typed;
        juce::String answer; // the button pressed in the question
        bool replaced;
    };

    const std::vector<Case> cases {
        { "Foo", "Yes", true },
        { "Foo", "No", false },
        { "Foo.XML", "Yes", true },
        { "Foo.XML", "No", false },
    };

    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.typed + " / " + each.answer);
        SaveRig rig;
        rig.setNodeName ("Old one");
        const auto existing = rig.userFolder().getChildFile ("Foo.xml");
        ASSERT_TRUE (existing.replaceWithText ("the user's older preset"));
        ZRTAsyncFileChooser::ScopedAnswer answer (rig.userFolder().getChildFile (each.typed));

        rig.button.setBounds (0, 0, 24, 24);
        rig.button.mouseDown (MouseEvents::leftDown (rig.button, { 12.0f, 12.0f }));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! rig.issues().empty(); })) << "replaced without a question";

        // Nothing has changed while the question waits.
        EXPECT_EQ (existing.loadFileAsString(), "the user's older preset");
        EXPECT_EQ (rig.nodeName(), "Old one");
        ASSERT_EQ (rig.issueTexts(),
                   juce::StringArray { "Replace preset? | A preset named \"Foo\" already exists in this folder. | Do you want to replace it?" });

        auto buttons = rig.issues()[0]->getButtonDescriptions();
        ASSERT_EQ (buttons.size(), 2u);
        EXPECT_EQ (buttons[0].buttonText, "Yes");
        EXPECT_EQ (buttons[1].buttonText, "No");
        const auto& pressed = each.answer == "Yes" ? buttons[0] : buttons[1];
        EXPECT_TRUE (pressed.action());

        EXPECT_EQ (existing.loadFileAsString() != "the user's older preset", each.replaced);
        EXPECT_EQ (rig.nodeName(), each.replaced ? "Foo" : "Old one");
        EXPECT_EQ (rig.bus.count ("SUB_PRESET_SAVED"), each.replaced ? 1 : 0);
        EXPECT_EQ (rig.counting.analytics.count (ZRTEventType::TopBarPresetSaved), each.replaced ? 1 : 0);
        // One file, whatever the answer: no "Foo" without extension, no second "Foo.XML".
        EXPECT_EQ (rig.userFolder().findChildFiles (juce::File::findFiles, false).size(), 1);
    }
}

TEST (TopBarSaveButton, ANewNameOrTheDialogsOwnWarnedNameSavesWithoutAQuestion)
{
    struct Case
    {
        juce::String typed;
        juce::String written;
    };

    // "Bar" exists nowhere; "Foo.xml" is the very file the dialog warned about.
    const std::vector<Case> cases { { "Bar", "Bar.xml" }, { "Foo.xml", "Foo.xml" } };

    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.typed);
        SaveRig rig;
        ASSERT_TRUE (rig.userFolder().getChildFile ("Foo.xml").replaceWithText ("older"));

        EXPECT_EQ (rig.button.saveChosenFile (rig.userFolder().getChildFile (each.typed)), SaveResult::Saved);
        EXPECT_TRUE (rig.issues().empty());
        EXPECT_NE (rig.userFolder().getChildFile (each.written).loadFileAsString(), "older");
        EXPECT_EQ (rig.nodeName(), each.written.upToLastOccurrenceOf (".xml", false, false));
    }
}

TEST (TopBarSaveButton, AButtonGoneBeforeTheDialogAnswersSavesNothing)
{
    PresetBarRig rig;
    const auto chosen = rig.userFolder().getChildFile ("Too late.xml");
    ZRTAsyncFileChooser::ScopedAnswer answer (chosen);

    {
        ZRTTopBarSaveButton button (&rig.counting);
        button.setSubPresetMode (PresetBarRig::nodeID, PresetBarRig::group);
        button.openSaveDialog();
        ASSERT_EQ (answer.getRequests().size(), 1u);
    }

    pumpMessagesFor (100);
    EXPECT_FALSE (chosen.existsAsFile());
}

TEST (TopBarSaveButton, OutsideSubPresetModeItDoesNothing)
{
    PresetBarRig rig;
    ZRTAsyncFileChooser::ScopedAnswer answer (rig.userFolder().getChildFile ("Never.xml"));
    ZRTTopBarSaveButton button (&rig.counting);

    button.openSaveDialog();
    EXPECT_TRUE (answer.getRequests().empty());
    EXPECT_EQ (button.saveToFile (rig.userFolder().getChildFile ("Never.xml")), SaveResult::Cancelled);
    EXPECT_FALSE (rig.userFolder().getChildFile ("Never.xml").existsAsFile());
}

// Runs in a fresh process started by the test below: a change of user applies to every thread,
// so it is made where no other test's threads or files are about.
TEST (TopBarSaveButtonUnprivilegedChild, AFolderTheUserMayNotWriteIsReportedAndNothingChanges)
{
    if (! isChildTestProcess (unprivilegedChildFlag))
        GTEST_SKIP() << "runs only as the child of TopBarSaveButton.AFolderTheUserMayNotWriteIsReportedAndNothingChanges";

    SaveRig rig;
    rig.setNodeName ("Old one");
    const auto target = rig.userFolder().getChildFile ("Not allowed.xml");

    // The unprivileged user may reach the folders (root owns them) but not write into them.
    for (auto folder = rig.userFolder(); folder != rig.supportFolder.getRoot().getParentDirectory(); folder = folder.getParentDirectory())
        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0755), 0) << folder.getFullPathName();

    {
        const ScopedUnprivilegedUser nobody;
        ASSERT_TRUE (nobody.dropped());

        EXPECT_EQ (rig.button.saveToFile (target), SaveResult::NoWriteAccess);
    }

    EXPECT_FALSE (target.exists());
    EXPECT_EQ (rig.nodeName(), "Old one");

    const auto issues = rig.issues();
    ASSERT_EQ (issues.size(), 1u);
    EXPECT_NE (dynamic_cast<ZRTIssues::DiskPermissionsFailed*> (issues[0].get()), nullptr);
    EXPECT_TRUE (rig.bus.names.isEmpty());
}

TEST (TopBarSaveButton, AFolderTheUserMayNotWriteIsReportedAndNothingChanges)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become an unprivileged user; as the folders' owner the save repairs the permission";

    const auto child = runChildTests ("TopBarSaveButtonUnprivilegedChild.*", unprivilegedChildFlag);
    EXPECT_TRUE (child.passed()) << child.output;
}

TEST (TopBarSaveButton, AFailedWriteKeepsTheOldFileAndTheNodesNameAndPostsNothing)
{
    SaveRig rig;
    rig.setNodeName ("Old one");
    const auto target = rig.userFolder().getChildFile ("Full disk.xml");
    const juce::String oldContent ("the old file, short enough for the limit");
    ASSERT_TRUE (target.replaceWithText (oldContent));

    {
        // A disk with room for a few bytes: the new file cannot be written. In this process, not a
        // forked child: a child of a process whose other threads hold locks can hang on them.
        ScopedFileSizeLimit fullDisk (64);
        EXPECT_EQ (rig.button.saveToFile (target), SaveResult::WriteFailed);
    }

    EXPECT_EQ (target.loadFileAsString(), oldContent);
    EXPECT_EQ (rig.nodeName(), "Old one");
    EXPECT_EQ (rig.issueTexts(), (juce::StringArray { "Preset not saved | The preset file could not be written. | Please check the free disk space and try again." }));
    EXPECT_TRUE (rig.bus.names.isEmpty());
    EXPECT_EQ (rig.counting.analytics.count (ZRTEventType::TopBarPresetSaved), 0);
}

TEST (TopBarSaveButton, TheExtensionIsForcedExactly)
{
    const juce::File folder ("/tmp/presets");

    struct Case
    {
        const char* chosen;
        const char* expected;
    };

    for (const auto& each : { Case { "A.xml", "A.xml" }, Case { "A", "A.xml" }, Case { "A.XML", "A.xml" },
                              Case { "A.Xml", "A.xml" }, Case { "A.txt", "A.txt.xml" }, Case { "v1.2", "v1.2.xml" } })
        EXPECT_EQ (ZRTTopBarSaveButton::withPresetExtension (folder.getChildFile (each.chosen)).getFileName(), each.expected)
            << each.chosen;

    EXPECT_EQ (ZRTTopBarSaveButton::withPresetExtension ({}), juce::File());
}
} // namespace pellix::test
