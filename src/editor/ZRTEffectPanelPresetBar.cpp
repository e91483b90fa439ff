/*
 * Runs the bar along the panel's top. It holds previous and next arrows around a name button that
 * shows the node's current sub-preset, save and random buttons, a settings menu and a CPU meter,
 * plus tooltip, notification and settings buttons that are handed in later. The node and group
 * come from the PanelInfo callbacks on every call, so a missing callback gives node -1 and an
 * empty group. The arrows list the group's files, find the one shown, and try the others in
 * wrap-around order until one loads. Load-finished and save messages refresh the shown name.
 */
#include "editor/ZRTEffectPanelPresetBar.h"

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "core/ZRTLogger.h"
#include "core/ZRTMessageNames.h"
#include "definitions/ZRTInterfaceDefines.h"
#include "definitions/ZRTSharedTooltips.h"
#include "editor/ZRTSubPresetLoading.h"
#include "platform/ZRTPlatformLauncher.h"
#include "presets/ZRTPresetManagerInterface.h"
#include "presets/ZRTSubPresetActions.h"

#include <BinaryData.h>

#include <cstring>

namespace
{
using namespace ZRTInterfaceDefines::Colors;

/** The divider lines stand in the 4-pixel gaps between neighbouring button slots. */
constexpr int leftDividers[] = { 200, 228, 256 };
// The right-hand dividers are measured from the bar's right edge, mirroring the left-hand ones, so
// they follow the buttons that resized places relative to the width.
constexpr int rightDividersFromRight[] = { 256, 228, 200 };

/** Whether the file's name without extension, lower-cased, is `lowerCaseName`; without making a
    string for every one of the tens of thousands of files a group may hold. */
bool isNamed (const juce::File& file, const juce::String& lowerCaseName)
{
    // The bytes of '/' and '.' never occur within a longer UTF-8 sequence.
    const char* path = file.getFullPathName().toRawUTF8();
    // The compared name runs from after the last '/' to before the last '.', unless that dot is
    // the first character; for '/p/Warm Pad.xml' it is 'Warm Pad'.
    const char* lastSlash = std::strrchr (path, '/');
    const char* nameStart = lastSlash != nullptr ? lastSlash + 1 : path;
    const char* lastDot = std::strrchr (nameStart, '.');
    const char* nameEnd = lastDot != nullptr && lastDot > nameStart ? lastDot : nameStart + std::strlen (nameStart);

    auto name = juce::CharPointer_UTF8 (nameStart);
    auto wanted = lowerCaseName.getCharPointer();

    // Each character is lowered and compared with the wanted one, failing at the first difference
    // or when the wanted name runs out first. The wanted name must also be used up at the end, so
    // 'Warm' does not match 'warm pad'.
    while (name.getAddress() < nameEnd)
        if (wanted.isEmpty() || juce::CharacterFunctions::toLowerCase (name.getAndAdvance()) != wanted.getAndAdvance())
            return false;

    return wanted.isEmpty();
}

void setIcon (ZRTButton& button, const void* data, int size)
{
    button.setButtonStyle (ZRTButtonStyle::FlatSVG);
    button.styleObject->icon.setData (data, (size_t) size);
}
} // namespace

ZRTEffectPanelPresetBar::ZRTEffectPanelPresetBar (ZRTProcessorInterface* processorInterface, PanelInfo panel,
                                                  ZRTFXGlobalOptionsConfig options)
    : ZRTComponent (processorInterface),
      mPanel (std::move (panel)),
      mPreviousButton (processorInterface),
      mNextButton (processorInterface),
      mPresetNameButton (processorInterface),
      mSaveButton (processorInterface),
      mRandomButton (processorInterface),
      mSettingsMenu (processorInterface, getGroupName(), getNodeID(), options),
      mCpuMeter (processorInterface)
{
    // Save and random act on this node's sub-presets of the group, not on whole presets.
    mSaveButton.setSubPresetMode (getNodeID(), getGroupName());
    mSaveButton.setTooltip (ZRTGlobalTooltips::SavePreset);

    mPresetNameButton.setButtonStyle (ZRTButtonStyle::TextOne);
    mPresetNameButton.styleObject->font = ZRTInterfaceDefines::Fonts::INTERTEXT_BASE.get();
    // The name is shown at once; later changes arrive through the three messages listened for
    // below.
    mPresetNameButton.setButtonText (getCurrentSubPresetName());
    mPresetNameButton.setTooltip (PRESET_NAME_TOOLTIP);
    // These callbacks capture this; the buttons are members and are destroyed with the bar.
    mPresetNameButton.onClick = [this] { showBrowseMenu(); };

    mRandomButton.setSubPresetMode (getNodeID(), getGroupName());
    mRandomButton.setTooltip (ZRTGlobalTooltips::RandomPreset);

    setIcon (mPreviousButton, BinaryData::Arrow_Icon_Left_svg, BinaryData::Arrow_Icon_Left_svgSize);
    mPreviousButton.setTooltip (PREVIOUS_TOOLTIP);
    mPreviousButton.onClick = [this] { navigateSubPreset (-1); };

    setIcon (mNextButton, BinaryData::Arrow_Icon_Right_svg, BinaryData::Arrow_Icon_Right_svgSize);
    mNextButton.setTooltip (NEXT_TOOLTIP);
    mNextButton.onClick = [this] { navigateSubPreset (+1); };

    // All five built-in buttons get the same non-toggling colours and become children.
    for (auto* button : std::initializer_list<ZRTButton*> { &mSaveButton, &mPresetNameButton, &mRandomButton, &mPreviousButton, &mNextButton })
    {
        applyBarButtonLook (*button);
        addAndMakeVisible (button);
    }

    addAndMakeVisible (mCpuMeter);

    // These three messages are the ones messageReceived reacts to.
    listenToMessage (ZRTMessageNames::PresetLoadFinished);
    listenToMessage (ZRTMessageNames::SubPresetLoadFinished);
    listenToMessage (ZRTTopBarSaveButton::SUB_PRESET_SAVED);
}

ZRTEffectPanelPresetBar::~ZRTEffectPanelPresetBar() = default;

void ZRTEffectPanelPresetBar::applyBarButtonLook (ZRTButton& button)
{
    // Bar buttons act on a click and never stay toggled.
    button.setClickingTogglesState (false);
    button.styleObject->colours = { MONO_300, MONO_100, YELLOW_100, YELLOW_200 };
    button.repaint();
}

void ZRTEffectPanelPresetBar::setTopBarButtons (std::unique_ptr<ZRTButton> tooltipButton,
                                                std::unique_ptr<ZRTButton> notificationButton,
                                                std::unique_ptr<ZRTButton> settingsButton)
{
    mTooltipButton = std::move (tooltipButton);
    mNotificationButton = std::move (notificationButton);
    mSettingsButton = std::move (settingsButton);

    // Only the settings button gets a click action here; the tooltip and notification buttons keep
    // whatever actions they arrived with.
    if (mSettingsButton != nullptr)
        mSettingsButton->onClick = [this] { showSettingsMenu(); };

    // Any of the three may be null, and a null one is skipped.
    for (auto* button : { mTooltipButton.get(), mNotificationButton.get(), mSettingsButton.get() })
    {
        if (button != nullptr)
        {
            applyBarButtonLook (*button);
            addAndMakeVisible (button);
        }
    }

    // Layout runs at once, because the new buttons have no bounds yet.
    resized();
}

//==============================================================================
int ZRTEffectPanelPresetBar::getNodeID() const
{
    // Gives -1 when the panel supplied no node callback.
    return mPanel.getNodeID ? mPanel.getNodeID() : -1;
}

juce::String ZRTEffectPanelPresetBar::getGroupName() const
{
    return mPanel.getSubPresetGroupName ? mPanel.getSubPresetGroupName() : juce::String();
}

ZRTSubPresetActions* ZRTEffectPanelPresetBar::getSubPresetActions() const
{
    // Gives null when there is no interface or no preset manager; callers then do nothing.
    auto* presets = mProcessorInterface != nullptr ? mProcessorInterface->getPresetManagerInterface() : nullptr;
    return presets != nullptr ? presets->getSubPresetActions() : nullptr;
}

juce::String ZRTEffectPanelPresetBar::getCurrentSubPresetName()
{
    auto* graph = mProcessorInterface != nullptr ? mProcessorInterface->getAudioGraphManagerInterface() : nullptr;
    auto* node = graph != nullptr ? graph->getNodeProcessor (getNodeID()) : nullptr;

    if (node == nullptr)
        return {};

    // The stored sub-preset name is turned into the shown form, which is the text that navigation
    // matches against file names.
    return toShownName (node->mNodeState.getProperty (ZRTNodeBasePropertyIdentifiers::SubPresetName).toString());
}

juce::String ZRTEffectPanelPresetBar::toShownName (const juce::String& storedName)
{
    return ZRTSubPresetLoading::toShownName (storedName);
}

void ZRTEffectPanelPresetBar::loadChosenSubPresetFile (juce::File file)
{
    auto* actions = getSubPresetActions();

    // With no actions, or a default-constructed File meaning nothing was chosen, nothing is
    // loaded.
    if (actions == nullptr || file == juce::File())
        return;

    // The user asked for this very file: say so each time it cannot be read, not only the first.
    ZRTSubPresetLoading::loadOrReportUnreadable (*actions, file, actions->getStandardSubPresetLoadFunction (getNodeID()),
                                                 getGroupName(), false);
}

//==============================================================================
int ZRTEffectPanelPresetBar::findNavigationTarget (const juce::Array<juce::File>& files, const juce::String& shownName,
                                                   int step)
{
    // Passes an empty loaded record and takes the first file of the order, or -1 when there are no
    // files; with 5 files, current index 4 and step +1, it gives 0.
    const auto order = navigationOrder (files.size(), findCurrentIndex (files, shownName, {}), step);
    return order.isEmpty() ? -1 : order.getFirst();
}

int ZRTEffectPanelPresetBar::findCurrentIndex (const juce::Array<juce::File>& files, const juce::String& shownName,
                                               const ZRTSubPresetActions::LoadedSubPreset& loaded)
{
    // The shown name is the name stored in the file, which need not be its file name: searched
    // by name, such a file is found nowhere and the arrows would never leave it. So the file
    // that was loaded counts first, as long as its name is still the one shown.
    if (ZRTSubPresetLoading::isStillLoaded (loaded, shownName))
        if (const auto index = files.indexOf (loaded.file); index >= 0)
            return index;

    // Otherwise the result is the first file whose name, ignoring case and extension, equals the
    // shown name, or -1 when none does.
    const auto wanted = shownName.toLowerCase();

    for (int index = 0; index < files.size(); ++index)
        if (isNamed (files.getReference (index), wanted))
            return index;

    return -1;
}

juce::Array<int> ZRTEffectPanelPresetBar::navigationOrder (int numFiles, int currentIndex, int step)
{
    juce::Array<int> order;

    if (numFiles <= 0)
        return order;

    // An index out of range, -1 included, means there is no current file.
    const bool hasCurrent = juce::isPositiveAndBelow (currentIndex, numFiles);

    // A lone file that is already current is offered again, so the arrows reload it rather than
    // doing nothing.
    if (hasCurrent && numFiles == 1)
        return { currentIndex };

    // The start wraps at both ends; without a current file the walk starts at file 0, whatever the
    // step.
    auto index = hasCurrent ? currentIndex + step : 0;

    if (index >= numFiles)
        index = 0;
    else if (index < 0)
        index = numFiles - 1;

    // Only the sign of step is used after the first move: step -1 from index 0 of 4 starts at 3
    // and gives 3, 2, 1.
    const auto direction = step < 0 ? -1 : 1;
    // Every other file is listed once: numFiles - 1 of them with a current file, all of them
    // without one. The visited count limits the walk to one lap.
    const auto wanted = hasCurrent ? numFiles - 1 : numFiles;

    for (int visited = 0; order.size() < wanted && visited < numFiles; ++visited)
    {
        // The current file is left out of the order.
        if (index != currentIndex)
            order.add (index);

        // Adding numFiles keeps the remainder non-negative when the direction is -1.
        index = (index + direction + numFiles) % numFiles;
    }

    return order;
}

void ZRTEffectPanelPresetBar::navigateSubPreset (int step)
{
    auto* actions = getSubPresetActions();

    if (actions == nullptr)
        return;

    const auto group = getGroupName();
    const auto files = actions->_getMasterFileList (group);
    // The current file is found from the name button's text together with the group's last loaded
    // sub-preset.
    const auto current = findCurrentIndex (files, mPresetNameButton.getButtonText(), actions->getLastLoadedSubPreset (group));
    const auto loadFunction = actions->getStandardSubPresetLoadFunction (getNodeID());

    // A file that cannot be read is stepped over: stopping at it would keep the user in front of
    // it for ever. Each such file is reported once, not at every pass.
    for (const auto index : navigationOrder (files.size(), current, step))
    {
        const auto outcome = ZRTSubPresetLoading::loadOrReportUnreadable (*actions, files.getReference (index), loadFunction, group, true);

        // An outcome of loaded or notApplied ends the walk; any other outcome moves on to the next
        // file. A full lap without either leaves the current preset in place.
        if (outcome == ZRTSubPresetActions::LoadOutcome::loaded || outcome == ZRTSubPresetActions::LoadOutcome::notApplied)
            return;
    }
}

//==============================================================================
ZRTSubPresetBrowseMenu ZRTEffectPanelPresetBar::buildBrowseMenu()
{
    auto* actions = getSubPresetActions();

    // Without actions, a default menu is returned.
    if (actions == nullptr)
        return {};

    return ZRTSubPresetBrowseMenu::build (*actions, getGroupName(), mPresetNameButton.getButtonText());
}

void ZRTEffectPanelPresetBar::showBrowseMenu()
{
    // The menu is shared with the callback, so its file map lives until the result arrives.
    auto browse = std::make_shared<ZRTSubPresetBrowseMenu> (buildBrowseMenu());
    // The SafePointer lets the callback drop the result if the bar was deleted while the menu was
    // open.
    juce::Component::SafePointer<ZRTEffectPanelPresetBar> safeThis (this);

    browse->menu.showMenuAsync (juce::PopupMenu::Options()
                                    .withTargetComponent (&mPresetNameButton)
                                    .withMinimumWidth (mPresetNameButton.getWidth()),
                                [safeThis, browse] (int result)
                                {
                                    if (auto* bar = safeThis.getComponent())
                                        bar->handleBrowseMenuResult (*browse, result);
                                });
}

void ZRTEffectPanelPresetBar::handleBrowseMenuResult (const ZRTSubPresetBrowseMenu& browse, int result)
{
    // A result of 0 means the menu was dismissed with nothing picked; the button is still reset
    // below.
    if (result != 0)
    {
        // The reveal item opens the user folder; any other id is looked up in the menu's
        // id-to-file map.
        if (result == browse.showUserFolderItemID)
            ZRTPlatformLauncher::revealFile (browse.userFolder, "the folder", ZRTLogger::launchFailureSinkOf (mProcessorInterface));
        else if (const auto found = browse.files.find (result); found != browse.files.end())
            loadChosenSubPresetFile (found->second);
    }

    // The name button returns to its normal state whatever the result was.
    mPresetNameButton.setState (juce::Button::buttonNormal);
    mPresetNameButton.repaint();
}

void ZRTEffectPanelPresetBar::showSettingsMenu()
{
    // Before the settings button is handed over, the bar itself serves as the menu's target.
    mSettingsMenu.showMenu (mSettingsButton != nullptr ? static_cast<juce::Component*> (mSettingsButton.get()) : this);
}

//==============================================================================
void ZRTEffectPanelPresetBar::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = (float) getHeight();
    // Dividers are 16 pixels tall and centred vertically: a 26-pixel bar gives top 5 and bottom
    // 21.
    const auto top = (height - 16.0f) / 2.0f;
    const auto bottom = height - top;

    g.setColour (MONO_500);

    for (const auto x : leftDividers)
        g.fillRect (juce::Rectangle<float> ((float) x, top, 1.0f, bottom - top));

    for (const auto fromRight : rightDividersFromRight)
        g.fillRect (juce::Rectangle<float> ((float) (width - fromRight), top, 1.0f, bottom - top));
}

void ZRTEffectPanelPresetBar::resized()
{
    const auto width = getWidth();
    // Every bar button is centred vertically.
    const auto y = (getHeight() - BUTTON_SIZE) / 2;

    const auto place = [y] (juce::Component* button, int x)
    {
        if (button != nullptr)
            button->setBounds (x, y, BUTTON_SIZE, BUTTON_SIZE);
    };

    // The tooltip, notification and previous buttons sit at fixed x positions, while next, save,
    // random and settings are placed from the width. The name button therefore takes up whatever
    // the width leaves.
    place (mTooltipButton.get(), 174);
    place (mNotificationButton.get(), 230);
    place (&mPreviousButton, 258);
    place (&mNextButton, width - 282);
    place (&mSaveButton, width - 254);
    place (&mRandomButton, width - 226);
    place (mSettingsButton.get(), width - 198);

    // The name button fills the gap between the previous and next arrows, shrinking to zero width
    // on a narrow bar.
    const auto nameLeft = mPreviousButton.getRight();
    mPresetNameButton.setBounds (nameLeft, y, juce::jmax (0, mNextButton.getX() - nameLeft), BUTTON_SIZE);

    // The meter keeps its place whether or not the settings button was handed over yet.
    mCpuMeter.setBounds (width - 198 + BUTTON_SIZE + 16, 6, 64, 16);
}

void ZRTEffectPanelPresetBar::messageReceived (const ZRTMessage* message)
{
    // A null message is ignored.
    if (message == nullptr)
        return;

    const auto& name = message->name;

    if (name == ZRTMessageNames::SubPresetLoadFinished || name == ZRTMessageNames::PresetLoadFinished
        || name == ZRTTopBarSaveButton::SUB_PRESET_SAVED)
        refreshPresetName();
}

void ZRTEffectPanelPresetBar::refreshPresetName()
{
    const auto name = getCurrentSubPresetName();

    // The button is updated and repainted only when the name has actually changed.
    if (name != mPresetNameButton.getButtonText())
    {
        mPresetNameButton.setButtonText (name);
        mPresetNameButton.repaint();
    }
}
