// The save dialog of the built plug-in in a host, on the (virtual) display, driven by real clicks
// and key presses: Escape cancels it as its Cancel button does, with the cursor in its name box
// too, and nothing is saved.
#include "DesktopComponents.h"
#include "LiveEditorCapture.h"
#include "editor/EditorTestRig.h"
#include "host/DisplayCapture.h"
#include "host/HostFixture.h"

#include "core/ZRTFolderManager.h"
#include "editor/ZRTTopBarSaveButton.h"
#include "support/MessagePump.h"

#include "DisplayWindows.h"

#include <X11/keysym.h>

namespace pellix::test
{
namespace
{
/** Where the name box and the save button lie in the save dialog, from its top-left corner, and
    the save button in the editor as a fraction of its size: measured on this process's own
    editor and dialog, which are the bundles' code. */
struct SaveDialogSpots
{
    juce::Point<float> saveButtonInEditor;
    juce::Point<int> nameBoxInDialog;
    juce::String groupName;
};

SaveDialogSpots measureSaveDialog()
{
    SaveDialogSpots spots;
    EditorRig rig;
    auto& editor = rig.openEditor();
    auto* saveButton = findWithin<ZRTTopBarSaveButton> (editor);
    if (saveButton == nullptr)
        return spots;

    const auto centre = editor.getLocalArea (saveButton, saveButton->getLocalBounds()).toFloat().getCentre();
    spots.saveButtonInEditor = { centre.x / (float) editor.getWidth(), centre.y / (float) editor.getHeight() };
    spots.groupName = saveButton->getGroupName();

    saveButton->openSaveDialog();
    juce::FileChooserDialogBox* dialog = nullptr;
    if (pumpMessagesUntil ([&] { return (dialog = findOpenSaveDialog()) != nullptr; }, 10000))
    {
        if (auto* nameBox = findWithin<juce::TextEditor> (*dialog))
            spots.nameBoxInDialog = dialog->getLocalArea (nameBox, nameBox->getLocalBounds()).getCentre();
        dialog->exitModalState (0);
    }
    return spots;
}

class HostedSaveDialog : public HostedPluginTest
{
};
} // namespace

// The user clicks into the name box, types a letter and presses Escape. (In this process's own
// copy of the framework Escape happened to close the dialog; the fault showed in the plug-in's.)
TEST_P (HostedSaveDialog, EscapeWithTheCursorInTheNameBoxClosesTheDialog)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
        << "no display: run this test under xvfb-run";
    const auto spots = measureSaveDialog();
    ASSERT_GT (spots.nameBoxInDialog.x, 0);
    const auto title = ZRTTopBarSaveButton::DIALOG_TITLE;

    // The plug-in's files, in a folder of this test's own.
    TemporarySupportFolder support;
    const auto userFolder = ZRTFolderManager::getUserSubPresetsFolder (spots.groupName);
    auto instance = mPlugin.load (48000.0, 256);
    ASSERT_NE (instance, nullptr);

    host::EditorWindow window;
    bool shown = false;
    for (int attempt = 0; attempt < 8 && ! shown; ++attempt)
    {
        if (attempt > 0)
        {
            host::dispatchPendingMessages();
            window.closeEditor();
        }
        window.setEditor (std::unique_ptr<juce::AudioProcessorEditor> (instance->createEditorIfNeeded()));
        ASSERT_NE (window.getEditor(), nullptr);
        const auto image = captureWhenReady (window, 5000, [] (const juce::Image& i) { return showsTheProductView (i); });
        shown = image.isValid() && showsTheProductView (image);
    }
    ASSERT_TRUE (shown) << "the editor never showed";

    for (int attempt = 0; attempt < 3; ++attempt)
    {
        SCOPED_TRACE (attempt);
        const auto bounds = window.getScreenBounds();
        const auto click = bounds.getPosition() + juce::Point<int> (juce::roundToInt (spots.saveButtonInEditor.x * (float) bounds.getWidth()),
                                                                    juce::roundToInt (spots.saveButtonInEditor.y * (float) bounds.getHeight()));
        focusWindowAt (click);
        ASSERT_TRUE (clickAt (click));
        std::vector<TopLevelWindow> dialogs;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! (dialogs = findWindowsNamed (title)).empty(); }, 10000)) << "no save dialog";

        const auto nameBox = dialogs.front().bounds.getPosition() + spots.nameBoxInDialog;
        focusWindowAt (nameBox);
        ASSERT_TRUE (clickAt (nameBox));
        pumpMessagesFor (300);
        ASSERT_TRUE (pressKey (XK_x));
        pumpMessagesFor (300);
        ASSERT_TRUE (pressKey (XK_Escape));
        const auto closed = pumpMessagesUntil ([&] { return findWindowsNamed (title).empty(); }, 5000);
        EXPECT_TRUE (closed) << "Escape left the dialog open";
        if (! closed)
            break;
    }

    // Cancelled each time: the user folder (the plug-in's, in this test's support folder) has no
    // preset "x", nor any other.
    pumpMessagesFor (300);
    EXPECT_FALSE (userFolder.getChildFile ("x.xml").exists());
    EXPECT_EQ (userFolder.getNumberOfChildFiles (juce::File::findFiles), 0);

    host::dispatchPendingMessages();
    window.closeEditor();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedSaveDialog, ::testing::Values (BundleFormat::vst3, BundleFormat::lv2), printFormat);
} // namespace pellix::test
