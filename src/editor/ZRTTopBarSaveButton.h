#pragma once

#include "editor/ZRTAsyncFileChooser.h"
#include "editor/ZRTTopBarSubPresetButton.h"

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
        WriteFailed
    };

    explicit ZRTTopBarSaveButton (ZRTProcessorInterface* processorInterfaceToUse);

    /** The ordinary press, then the save dialog. */
    void mouseDown (const juce::MouseEvent& event) override;

    /** Opens the save dialog in the group's User folder; the chosen file goes to `saveToFile`.
        Does nothing outside sub-preset mode. */
    void openSaveDialog();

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
    void restoreNodeName (const juce::var& previousName);

    ZRTAsyncFileChooser mChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTTopBarSaveButton)
};
