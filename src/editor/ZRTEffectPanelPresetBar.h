#pragma once

#include "editor/ZRTFXGlobalOptionsConfig.h"
#include "editor/ZRTGlobalSettingsPopupMenu.h"
#include "editor/ZRTSubPresetBrowseMenu.h"
#include "editor/ZRTTopBarRandomPresetButton.h"
#include "editor/ZRTTopBarSaveButton.h"
#include "presets/ZRTSubPresetActions.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/ZRTCPUMeter.h"
#include "ui/foundation/ZRTComponent.h"

#include <functional>
#include <memory>

/** The strip across the top of an effect panel (0, 1, panel width, 26): the name of the
    sub-preset loaded in the panel's node with previous and next arrows and a browse menu, the
    save and random buttons, the settings button with the settings menu, the tooltip-mode toggle,
    the notification bell and the CPU meter.

    The tooltip, notification and settings buttons are built by their own classes and handed over
    with `setTopBarButtons`; the bar owns, places and colours them and gives the settings button
    its click action. Message thread only. */
class ZRTEffectPanelPresetBar : public ZRTComponent
{
public:
    /** What the bar reads from its panel, each time it needs it. */
    struct PanelInfo
    {
        std::function<int()> getNodeID;
        std::function<juce::String()> getSubPresetGroupName;
    };

    static constexpr int BUTTON_SIZE = 24;
    static constexpr int HEIGHT = 26;

    static inline const juce::String PRESET_NAME_TOOLTIP { "Current Preset" };
    static inline const juce::String PREVIOUS_TOOLTIP { "Previous Preset" };
    static inline const juce::String NEXT_TOOLTIP { "Next Preset" };

    ZRTEffectPanelPresetBar (ZRTProcessorInterface* processorInterface, PanelInfo panel, ZRTFXGlobalOptionsConfig options);
    ~ZRTEffectPanelPresetBar() override;

    /** Takes the top bar's tooltip, notification and settings buttons (any may be null): adds
        them, gives them the bar's colours and places them; the settings button shows the settings
        menu when clicked. */
    void setTopBarButtons (std::unique_ptr<ZRTButton> tooltipButton, std::unique_ptr<ZRTButton> notificationButton,
                           std::unique_ptr<ZRTButton> settingsButton);

    /** The node's "SubPresetName", capitalised, control characters shown as spaces; empty
        without node or property. */
    juce::String getCurrentSubPresetName();

    /** How a stored sub-preset name is shown: every run of control characters (line breaks,
        bells, escapes, which a name read from a file may hold) becomes one space, then the name
        is capitalised. */
    static juce::String toShownName (const juce::String& storedName);

    /** Loads the sub-preset `step` places from the current one in the group's file list,
        wrapping around. Files that cannot be read are stepped over (each reported to the user
        once), at most one pass over the list; a current one that matches no file starts from the
        first file; an empty list loads nothing. */
    void navigateSubPreset (int step);

    /** The index `navigateSubPreset` tries first: of the file whose name (without extension)
        equals `shownName` ignoring case, moved by `step` and wrapped; 0 when no file matches; -1
        when there are no files. */
    static int findNavigationTarget (const juce::Array<juce::File>& files, const juce::String& shownName, int step);

    /** The index of the current sub-preset in `files`: the file last loaded (`loaded`) while the
        shown name is still the one stored in it, else the first file named as `shownName`
        ignoring case; -1 for none. */
    static int findCurrentIndex (const juce::Array<juce::File>& files, const juce::String& shownName,
                                 const ZRTSubPresetActions::LoadedSubPreset& loaded);

    /** The indices that stepping by `step` from `currentIndex` tries, in order: the target of a
        plain step, then on in the step's direction, wrapping, each other file once; the current
        file is not tried again unless it is the only one. With no current file (-1) the pass
        starts at index 0. */
    static juce::Array<int> navigationOrder (int numFiles, int currentIndex, int step);

    /** The browse menu for the present state of the group folder and the shown name. */
    ZRTSubPresetBrowseMenu buildBrowseMenu();
    /** Shows the browse menu below the name button (asynchronously). */
    void showBrowseMenu();
    /** What choosing `result` in `browse` does: 0 nothing, "Show user folder" reveals the folder,
        any sub-preset item loads its file with a fade. Then the name button looks normal again. */
    void handleBrowseMenuResult (const ZRTSubPresetBrowseMenu& browse, int result);

    /** Shows the settings menu at the settings button (at the bar without one). */
    void showSettingsMenu();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void messageReceived (const ZRTMessage* message) override;

    /** Gives a button the bar's four state colours and makes its clicks not toggle it. */
    static void applyBarButtonLook (ZRTButton& button);

    ZRTButton& getPreviousButton() noexcept { return mPreviousButton; }
    ZRTButton& getNextButton() noexcept { return mNextButton; }
    ZRTButton& getPresetNameButton() noexcept { return mPresetNameButton; }
    ZRTTopBarSaveButton& getSaveButton() noexcept { return mSaveButton; }
    ZRTTopBarRandomPresetButton& getRandomButton() noexcept { return mRandomButton; }
    ZRTButton* getSettingsButton() noexcept { return mSettingsButton.get(); }
    ZRTButton* getTooltipButton() noexcept { return mTooltipButton.get(); }
    ZRTButton* getNotificationButton() noexcept { return mNotificationButton.get(); }
    ZRTGlobalSettingsPopupMenu& getSettingsMenu() noexcept { return mSettingsMenu; }
    ZRTCPUMeter& getCpuMeter() noexcept { return mCpuMeter; }

private:
    int getNodeID() const;
    juce::String getGroupName() const;
    ZRTSubPresetActions* getSubPresetActions() const;
    /** Loads a file the user chose; tells the user when it cannot be read. */
    void loadChosenSubPresetFile (juce::File file);
    void refreshPresetName();

    PanelInfo mPanel;
    ZRTButton mPreviousButton;
    ZRTButton mNextButton;
    ZRTButton mPresetNameButton;
    ZRTTopBarSaveButton mSaveButton;
    ZRTTopBarRandomPresetButton mRandomButton;
    std::unique_ptr<ZRTButton> mSettingsButton;
    std::unique_ptr<ZRTButton> mTooltipButton;
    ZRTGlobalSettingsPopupMenu mSettingsMenu;
    std::unique_ptr<ZRTButton> mNotificationButton;
    ZRTCPUMeter mCpuMeter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTEffectPanelPresetBar)
};
