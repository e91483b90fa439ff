#pragma once

#include "editor/ZRTAsyncFileChooser.h"
#include "editor/ZRTTopBarSubPresetButton.h"

#include <optional>

/** The top bar's save button: writes the state of the panel's node as a sub-preset file that the
    user names in a save dialog, in the group's User folder or another folder directly inside the
    group's folder.

    Every check runs before anything changes, so a refused save leaves the node naming the old
    sub-preset; the file is replaced in one step, so a failed write leaves the old file. Refusals
    and failures are shown as issues. Message thread only. */
class ZRTTopBarSaveButton : public ZRTTopBarSubPresetButton
{
public:
    /** Posted after a save; value 1: the group name. */
    static inline const juce::String SUB_PRESET_SAVED { "SUB_PRESET_SAVED" };

    static inline const juce::String DIALOG_TITLE { "Save preset" };

    enum class SaveResult
    {
        Saved,
        Cancelled,
        InvalidLocation,
        NoWriteAccess,
        EmptyName,
        ForbiddenCharacters,
        NoNode,
        WriteFailed,
        /** The name given in the dialog became that of an existing file once ".xml" was added:
            the user is asked first, and only a "Yes" saves. */
        AskedToReplace
    };

    explicit ZRTTopBarSaveButton (ZRTProcessorInterface* processorInterfaceToUse);

    /** The ordinary press, then the save dialog. */
    void mouseDown (const juce::MouseEvent& event) override;

    /** Opens the save dialog in the group's User folder; the chosen file goes to
        `saveChosenFile`. Does nothing outside sub-preset mode. */
    void openSaveDialog();

    /** What the dialog's answer leads to. The dialog warns before replacing only the file it
        shows; when ".xml" is added to the typed name and that file exists, nothing is replaced
        until the user answers "Yes" to a question of its own (a "No" keeps the old file and the
        node's name). Otherwise as `saveToFile`. */
    SaveResult saveChosenFile (const juce::File& chosenFile);

    /** Saves the node's state as `chosenFile` (".xml" is made its extension), after checking in
        this order: location, write access, empty name, forbidden characters. On success the node
        is named after the file, "SUB_PRESET_SAVED" is posted and the save is counted. */
    SaveResult saveToFile (juce::File chosenFile);

    /** `file` with the extension ".xml" exactly: a differently cased ".xml" is replaced, any
        other name gets ".xml" appended. */
    static juce::File withPresetExtension (const juce::File& file);

    /** Whether `file` lies in a folder directly inside the group's sub-preset folder. Paths are
        compared exactly (also after resolving links), as the file system does. */
    static bool isValidPresetLocation (const juce::File& file, const juce::String& groupName);

private:
    /** The first check `file` fails, with its issue queued; nothing when it may be saved. */
    std::optional<SaveResult> _refuse (const juce::File& file);
    void restoreNodeName (const juce::var& previousName);

    ZRTAsyncFileChooser mChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTTopBarSaveButton)
};
