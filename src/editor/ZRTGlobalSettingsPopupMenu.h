#pragma once

#include "editor/ZRTAsyncFileChooser.h"
#include "editor/ZRTFXGlobalOptionsConfig.h"
#include "editor/ZRTGlobalSettingsPopupMenuBase.h"

/** The settings menu behind the top bar's settings button: sub-preset shortcuts (initialise,
    show the User folder), the manual and support links, logs, the instance's tempo multiplier,
    the nodes' playback reset, window size, frame rate, OpenGL and, when developer mode was on
    as it was built, the developer items.

    Built once, with the panel's sub-preset group and node as they are then; the item ids run in
    the order of the menu from top to bottom. Message thread only. */
class ZRTGlobalSettingsPopupMenu : public ZRTGlobalSettingsPopupMenuBase
{
public:
    static inline const juce::String TEST_SAMPLE_DIALOG_TITLE { "Test Sample choice" };
    /** The output folder of the developer resave, on the desktop, is this and the group name. */
    static inline const juce::String RESAVE_FOLDER_PREFIX { "Resaved SubPresets - " };

    ZRTGlobalSettingsPopupMenu (ZRTProcessorInterface* processorInterface, const juce::String& groupName, int nodeID,
                                ZRTFXGlobalOptionsConfig options);
    ~ZRTGlobalSettingsPopupMenu() override;

    // Builders, in the order the menu calls them.
    void addInitializeSubPresetItem (const juce::String& groupName, int nodeID);
    juce::PopupMenu::Item _createShowUserPresetsItem (const juce::String& groupName);
    juce::PopupMenu::Item _createViewManualItem();
    juce::PopupMenu::Item _createContactSupportItem();
    juce::PopupMenu::Item _createViewLogsItem();
    /** "Log crash reports" (made by `_createLogCrashReportsItem`), a separator and the levels. */
    juce::PopupMenu _createLogSettingsSubMenu();
    juce::PopupMenu::Item _createLogCrashReportsItem();
    void addGlobalBPMScalarMenu();
    void addPlaybackResettingMenu();
    juce::PopupMenu::Item _createResizeUiItem (int index);
    juce::PopupMenu::Item _createFrameRateItem (int index);
    void addEnableOpenGLItem();
    void addDevStandaloneTestSampleItem();
    void addDevTakeScreenshotItem();
    void addDevResaveAllSubPresetsItem (const juce::String& groupName, int nodeID);

    // What the items do.
    /** Loads the User folder's "DEFAULT" sub-preset into the node, between a fade-out and a
        fade-in; the file is read first, so a missing or unreadable one shows "Default Preset Not
        Found" and neither fades nor loads. Returns whether it loaded. */
    bool initializeSubPreset();
    /** Flips "CRASH_LOG" and the logger's crash handler (counted install and release, so a host's
        own handlers come back). */
    void toggleCrashReports();
    /** Asks for confirmation, then `resaveAllSubPresets`. */
    void askToResaveAllSubPresets();
    /** Loads every factory sub-preset of the group (not the User folder's) into the node and
        writes it again, with this version's meta data, to the same relative place in the output
        folder on the desktop; then gives the node back the state it had and reveals the folder.
        Returns the output folder. */
    juce::File resaveAllSubPresets();
    /** Opens the dialog that picks the standalone test sample. */
    void chooseStandaloneTestSample();

    /** The web address of the manual: the site's root, the product slug and "-manual". */
    static juce::String getManualAddress();
    /** The "audio" folder inside the nearest "quorvel_core" folder above `executable`, or the
        user's documents folder. */
    static juce::File getTestSampleStartFolder (const juce::File& executable);
    /** The item text of a tempo multiplier: "Off" for 1, otherwise the number and "x". */
    static juce::String getTempoScalarText (float scalar);
    /** The item text of a log level: "Trace", "Debug", "Info", "Warning", "Error", "Focus". */
    static juce::String getLogLevelItemText (int level);

private:
    void postMessage (const juce::String& name);
    juce::PopupMenu::Item createSettingFlipItem (const juce::String& text, const juce::Identifier& key,
                                                 bool defaultValue, const juce::String& messageName);

    const juce::String mGroupName;
    const int mNodeID;
    const ZRTFXGlobalOptionsConfig mOptions;
    ZRTAsyncFileChooser mTestSampleChooser;

    JUCE_DECLARE_NON_COPYABLE (ZRTGlobalSettingsPopupMenu)
};
