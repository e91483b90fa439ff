/*
 * Builds an effect panel's settings menu once, in the constructor, for one fixed sub-preset group
 * and node. The items cover initializing and revealing sub-presets, help and log links, and the
 * tempo and playback submenus the options ask for. They also cover window size, frame rate and
 * OpenGL, plus developer items when dev mode is on. Each item comes from _createRegisteredItem
 * with an action and, for most, a function that says whether the item is ticked; these functions
 * read the current setting each time they are called. Settings live in the processor's global info
 * or session tree, and some changes are announced by posting a message. Actions that complete
 * later, the file chooser and the resave question, reach the menu only through a weak reference.
 */
#include "editor/ZRTGlobalSettingsPopupMenu.h"

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "audio/graph/ZRTPellixNodeInfo.h"
#include "core/ZRTFolderManager.h"
#include "core/ZRTGlobalInfoDefines.h"
#include "core/ZRTGlobalInfoInterface.h"
#include "core/ZRTLogger.h"
#include "core/ZRTMessageManagerInterface.h"
#include "core/ZRTProcessorInterface.h"
#include "core/ZRTStringHelpers.h"
#include "core/ZRTVersion.h"
#include "definitions/ZRTUrlDefines.h"
#include "editor/ZRTEditorBase.h"
#include "editor/ZRTEditorNotifications.h"
#include "parameters/ZRTSessionInfo.h"
#include "platform/ZRTPlatformLauncher.h"
#include "presets/ZRTPresetManagerInterface.h"
#include "presets/ZRTSubPresetActions.h"
#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTIssueIcons.h"
#include "services/ZRTIssueYesNo.h"
#include "shell/ZRTProcessorProfiling.h"
#include "shell/samples/ZRTProcessorTestAudio.h"
#include "ui/foundation/ZRTCPUMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <sstream>

namespace
{
// Follows the processor to its preset manager and then to the sub-preset actions, giving null at
// any missing link, so callers need only check the result.
ZRTSubPresetActions* subPresetActionsOf (ZRTProcessorInterface* processorInterface)
{
    auto* presets = processorInterface != nullptr ? processorInterface->getPresetManagerInterface() : nullptr;
    return presets != nullptr ? presets->getSubPresetActions() : nullptr;
}
} // namespace

//==============================================================================
ZRTGlobalSettingsPopupMenu::ZRTGlobalSettingsPopupMenu (ZRTProcessorInterface* processorInterface,
                                                        const juce::String& groupName, int nodeID,
                                                        ZRTFXGlobalOptionsConfig options)
    : ZRTGlobalSettingsPopupMenuBase (processorInterface),
      mGroupName (groupName),
      mNodeID (nodeID),
      mOptions (options)
{
    addInitializeSubPresetItem (groupName, nodeID);
    mMenu.addItem (_createShowUserPresetsItem (groupName));
    mMenu.addSeparator();

    // A version string starting with "0" offers no manual item; the address comes from
    // getManualAddress.
    if (! ZRTVersion::VERSION.startsWith ("0"))
        mMenu.addItem (_createViewManualItem());

    juce::PopupMenu support;
    support.addItem (_createContactSupportItem());
    support.addSeparator();
    support.addItem (_createViewLogsItem());
    support.addSubMenu ("Log settings", _createLogSettingsSubMenu());
    mMenu.addSubMenu ("Support", support);
    mMenu.addSeparator();

    if (mOptions.showGlobalBPMScalarMenu)
        addGlobalBPMScalarMenu();

    if (mOptions.showPlaybackResettingMenu)
        addPlaybackResettingMenu();

    // One separator after the optional submenus, and none when both are off, so the separator
    // added after "Support" is not followed directly by another.
    if (mOptions.showGlobalBPMScalarMenu || mOptions.showPlaybackResettingMenu)
        mMenu.addSeparator();

    juce::PopupMenu windowSize;

    // One item per entry of EDITOR_SCALE_FACTORS; _createResizeUiItem turns the index into the
    // factor and its label.
    for (int index = 0; index < (int) ZRTGlobalInfoDefines::EDITOR_SCALE_FACTORS.size(); ++index)
        windowSize.addItem (_createResizeUiItem (index));

    mMenu.addSubMenu ("Window size", windowSize);

    juce::PopupMenu frameRate;

    // One item per frame rate; the index itself is what gets stored.
    for (int index = 0; index < (int) ZRTGlobalInfoDefines::FRAME_RATES.size(); ++index)
        frameRate.addItem (_createFrameRateItem (index));

    mMenu.addSubMenu ("Frame rate", frameRate);
    addEnableOpenGLItem();

    // With mDevModeOn off, none of the developer items are added.
    if (mDevModeOn)
    {
        mMenu.addSeparator();
        // Adds nothing unless the processor runs in the standalone wrapper.
        addDevStandaloneTestSampleItem();
        addDevFeatureItem (ZRTProcessorProfiling::PROCESSOR_PROFILING_ID, ZRTCPUMeter::PROCESSOR_PROFILING_CHANGED);
        addDevTakeScreenshotItem();
        addDevResaveAllSubPresetsItem (groupName, nodeID);
    }
}

ZRTGlobalSettingsPopupMenu::~ZRTGlobalSettingsPopupMenu() = default;

void ZRTGlobalSettingsPopupMenu::postMessage (const juce::String& name)
{
    // Posts only the name, with the four other fields left empty; nothing happens when the
    // processor has no message manager.
    if (auto* bus = mProcessorInterface->getMessageManagerInterface())
        bus->postMessage (name, {}, {}, {}, {});
}

// A checkbox over a boolean global setting. A click stores the negation of the current value,
// using defaultValue when the key is unset, and then posts messageName if one was given; the tick
// shows that same value. For example, with defaultValue true and the key unset, the item shows
// ticked and the first click stores false.
juce::PopupMenu::Item ZRTGlobalSettingsPopupMenu::createSettingFlipItem (const juce::String& text,
                                                                         const juce::Identifier& key,
                                                                         bool defaultValue,
                                                                         const juce::String& messageName)
{
    return _createRegisteredItem (
        text,
        [this, key, defaultValue, messageName]
        {
            auto* settings = mProcessorInterface->getGlobalInfo();
            settings->setSetting (key, ! static_cast<bool> (settings->getSetting (key, defaultValue)));

            if (messageName.isNotEmpty())
                postMessage (messageName);
        },
        [this, key, defaultValue] { return static_cast<bool> (mProcessorInterface->getGlobalInfo()->getSetting (key, defaultValue)); });
}

//==============================================================================
void ZRTGlobalSettingsPopupMenu::addInitializeSubPresetItem (const juce::String&, int)
{
    // The group and node are this menu's own (fixed when it was built).
    mMenu.addItem (_createRegisteredItem ("Initialize preset", [this] { initializeSubPreset(); }, {}));
}

juce::PopupMenu::Item ZRTGlobalSettingsPopupMenu::_createShowUserPresetsItem (const juce::String& groupName)
{
    return _createRegisteredItem (
        "Show user presets",
        [this, groupName]
        {
            // A failure to reveal goes to the processor's launch-failure sink, naming what could
            // not be opened as "the folder".
            ZRTPlatformLauncher::revealFile (ZRTFolderManager::getUserSubPresetsFolder (groupName), "the folder",
                                             ZRTLogger::launchFailureSinkOf (mProcessorInterface));
        },
        {});
}

juce::PopupMenu::Item ZRTGlobalSettingsPopupMenu::_createViewManualItem()
{
    return _createRegisteredItem (
        "View manual",
        [this]
        {
            // The address is rebuilt on each click from the support URL.
            ZRTUrlDefines::openInBrowser (juce::URL (getManualAddress()), "the manual",
                                          ZRTLogger::launchFailureSinkOf (mProcessorInterface));
        },
        {});
}

juce::PopupMenu::Item ZRTGlobalSettingsPopupMenu::_createContactSupportItem()
{
    return _createRegisteredItem (
        "Get help",
        [this]
        {
            ZRTUrlDefines::openInBrowser (ZRTUrlDefines::SUPPORT_URL, "the support page",
                                          ZRTLogger::launchFailureSinkOf (mProcessorInterface));
        },
        {});
}

juce::PopupMenu::Item ZRTGlobalSettingsPopupMenu::_createViewLogsItem()
{
    return _createRegisteredItem (
        "View logs",
        [this]
        {
            ZRTPlatformLauncher::revealFile (ZRTLogger::getLogFile(), "the log folder",
                                             ZRTLogger::launchFailureSinkOf (mProcessorInterface));
        },
        {});
}

juce::PopupMenu ZRTGlobalSettingsPopupMenu::_createLogSettingsSubMenu()
{
    juce::PopupMenu logSettings;
    logSettings.addItem (_createLogCrashReportsItem());
    logSettings.addSeparator();

    // One item per log level from Trace to Focus inclusive, in enum order. Only the level the
    // logger reports now is ticked, and nothing is ticked without a logger.
    for (int level = static_cast<int> (ZRTLogLevel::Trace); level <= static_cast<int> (ZRTLogLevel::Focus); ++level)
    {
        logSettings.addItem (_createRegisteredItem (
            getLogLevelItemText (level),
            [this, level]
            {
                if (auto* logger = mProcessorInterface->getLogger())
                    logger->setLogLevel (level);
            },
            [this, level]
            {
                auto* logger = mProcessorInterface->getLogger();
                return logger != nullptr && static_cast<int> (logger->getLogLevel()) == level;
            }));
    }

    return logSettings;
}

juce::PopupMenu::Item ZRTGlobalSettingsPopupMenu::_createLogCrashReportsItem()
{
    return _createRegisteredItem (
        "Log crash reports",
        [this] { toggleCrashReports(); },
        [this] { return static_cast<bool> (mProcessorInterface->getGlobalInfo()->getSetting (ZRTGlobalInfoDefines::CRASH_LOG, false)); });
}

void ZRTGlobalSettingsPopupMenu::addGlobalBPMScalarMenu()
{
    juce::PopupMenu tempo;

    // Choosing a scalar writes it as a double to the session tree. The tick reads the stored value
    // as a float, with 1.0 when it is missing, and compares it exactly with the scalar. So with
    // nothing stored, the scalar 1 (shown as "Off") is the ticked one.
    for (const auto scalar : ZRTSessionInfoDefines::GlobalBPMScalars)
    {
        tempo.addItem (_createRegisteredItem (
            getTempoScalarText (scalar),
            [this, scalar]
            {
                if (auto* session = mProcessorInterface->getSessionInfo())
                    session->getTree().setProperty (ZRTSessionInfoDefines::GLOBAL_BPM_SCALAR, static_cast<double> (scalar), nullptr);
            },
            [this, scalar]
            {
                auto* session = mProcessorInterface->getSessionInfo();
                return session != nullptr
                       && static_cast<float> (session->getTree().getProperty (ZRTSessionInfoDefines::GLOBAL_BPM_SCALAR, 1.0)) == scalar;
            }));
    }

    mMenu.addSubMenu ("Internal BPM", tempo);
}

void ZRTGlobalSettingsPopupMenu::addPlaybackResettingMenu()
{
    juce::PopupMenu playback;
    // Start reset defaults to off and stop reset to on, so with neither setting stored only "Reset
    // on stop" is ticked.
    playback.addItem (createSettingFlipItem ("Reset on start", ZRTPellixNodeInfo::NodeStartResetSetting, false, {}));
    playback.addItem (createSettingFlipItem ("Reset on stop", ZRTPellixNodeInfo::NodeStopResetSetting, true, {}));
    mMenu.addSubMenu ("Playback behavior", playback);
}

juce::PopupMenu::Item ZRTGlobalSettingsPopupMenu::_createResizeUiItem (int index)
{
    // The label is the factor as a rounded percentage: a factor of 1.25 reads "125%", and its tick
    // accepts any stored factor within 0.01 of 1.25.
    const auto factor = ZRTGlobalInfoDefines::EDITOR_SCALE_FACTORS[(size_t) index];

    return _createRegisteredItem (
        juce::String (juce::roundToInt (100.0 * factor)) + "%",
        [this, factor]
        {
            mProcessorInterface->getGlobalInfo()->setSetting (ZRTGlobalInfoDefines::EDITOR_SCALE_FACTOR, factor);
            // The factor is stored before the message goes out, so it is already in place when the
            // change is announced.
            postMessage (ZRTEditorBase::EDITOR_SCALE_FACTOR_CHANGED);
        },
        [this, factor]
        {
            // A missing factor reads as 0 and ticks nothing; so does one that is not a number.
            const auto stored = static_cast<double> (mProcessorInterface->getGlobalInfo()->getSetting (ZRTGlobalInfoDefines::EDITOR_SCALE_FACTOR, 0.0));
            return std::abs (stored - factor) <= 0.01;
        });
}

juce::PopupMenu::Item ZRTGlobalSettingsPopupMenu::_createFrameRateItem (int index)
{
    return _createRegisteredItem (
        ZRTGlobalInfoDefines::FRAME_RATE_STRINGS[index],
        [this, index] { mProcessorInterface->getGlobalInfo()->setSetting (ZRTGlobalInfoDefines::FRAME_RATE_INDEX, index); },
        [this, index]
        {
            // An unset index reads as void and ticks no rate; without the void check it would
            // convert to 0 and tick the first rate.
            const auto stored = mProcessorInterface->getGlobalInfo()->getSetting (ZRTGlobalInfoDefines::FRAME_RATE_INDEX, {});
            return ! stored.isVoid() && static_cast<int> (stored) == index;
        });
}

void ZRTGlobalSettingsPopupMenu::addEnableOpenGLItem()
{
    mMenu.addItem (createSettingFlipItem ("Enable OpenGL", ZRTGlobalInfoDefines::ENABLE_OPEN_GL, false,
                                          ZRTEditorBase::ENABLE_OPEN_GL_CHANGED));
}

void ZRTGlobalSettingsPopupMenu::addDevStandaloneTestSampleItem()
{
    auto* processor = mProcessorInterface->getProcessor();

    // Checks dev mode itself as well, and adds nothing without a processor.
    if (! mDevModeOn || processor == nullptr || processor->wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;

    addDevFeatureItem (ZRTProcessorTestAudio::PLAY_STANDALONE_TEST_SAMPLE_ID, {});

    mMenu.addItem (_createRegisteredItem (
        "Dev | Choose standalone test sample",
        [this] { chooseStandaloneTestSample(); },
        [this]
        {
            // Ticked only while the stored path is absolute and names a file that exists; a
            // relative or stale path shows unticked.
            const auto path = mProcessorInterface->getGlobalInfo()->getSetting (ZRTProcessorTestAudio::STANDALONE_TEST_SAMPLE_PATH_ID, {}).toString();
            return juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
        }));
}

void ZRTGlobalSettingsPopupMenu::addDevTakeScreenshotItem()
{
    if (mDevModeOn)
        mMenu.addItem (_createRegisteredItem ("Dev | Take screenshot", [this] { postMessage (ZRTEditorBase::TAKE_UI_SCREENSHOT); }, {}));
}

void ZRTGlobalSettingsPopupMenu::addDevResaveAllSubPresetsItem (const juce::String&, int)
{
    if (mDevModeOn)
        mMenu.addItem (_createRegisteredItem ("Dev | Resave all subpresets", [this] { askToResaveAllSubPresets(); }, {}));
}

//==============================================================================
juce::String ZRTGlobalSettingsPopupMenu::getTempoScalarText (float scalar)
{
    // 1 is shown as "Off". Other scalars use ostringstream's default float formatting, so 0.5
    // gives "0.5x" and 2 gives "2x".
    if (scalar == 1.0f)
        return "Off";

    std::ostringstream text;
    text << scalar;
    return juce::String (text.str()) + "x";
}

juce::String ZRTGlobalSettingsPopupMenu::getLogLevelItemText (int level)
{
    // The level name is trimmed and capitalised, and "Warn" is then spelled out as "Warning".
    const auto text = ZRTStringHelpers::toCapitalizedCase (juce::String (getLogLevelText (level)).trim(), false, true);
    return text == "Warn" ? juce::String ("Warning") : text;
}

juce::String ZRTGlobalSettingsPopupMenu::getManualAddress()
{
    // The manual sits beside the support page. The support URL's parent, without query parameters,
    // gets exactly one trailing slash, then PRODUCT_SLUG and "-manual".
    auto root = ZRTUrlDefines::SUPPORT_URL.getParentURL().toString (false);

    if (! root.endsWithChar ('/'))
        root << '/';

    return root + ZRTVersion::PRODUCT_SLUG + "-manual";
}

juce::File ZRTGlobalSettingsPopupMenu::getTestSampleStartFolder (const juce::File& executable)
{
    // Walks up from the executable's folder to the first folder with that name, stopping before
    // the root. Its "audio" child is used if it is a directory; otherwise the search ends at that
    // first match. Without a usable folder, the user's documents folder is the start.
    for (auto folder = executable.getParentDirectory(); ! folder.isRoot(); folder = folder.getParentDirectory())
    {
        if (folder.getFileName() == "quorvel_core")
        {
            if (const auto audio = folder.getChildFile ("audio"); audio.isDirectory())
                return audio;

            break;
        }
    }

    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

//==============================================================================
bool ZRTGlobalSettingsPopupMenu::initializeSubPreset()
{
    // Returns false when there are no sub-preset actions. The user is told only when loading the
    // default itself fails.
    auto* actions = subPresetActionsOf (mProcessorInterface);

    if (actions == nullptr)
        return false;

    if (actions->loadDefaultSubPreset (mNodeID, mGroupName))
        return true;

    ZRTEditorNotifications::showUrgentNotification (mProcessorInterface, "Default Preset Not Found",
                                                    "Missing \"DEFAULT\" preset in the User folder.",
                                                    "Please save a \"DEFAULT\" preset and try again.");
    return false;
}

void ZRTGlobalSettingsPopupMenu::toggleCrashReports()
{
    auto* settings = mProcessorInterface->getGlobalInfo();
    // An unset crash-log setting reads as off, so the first toggle turns logging on; the flag is
    // stored before the logger is told.
    const auto enable = ! static_cast<bool> (settings->getSetting (ZRTGlobalInfoDefines::CRASH_LOG, false));
    settings->setSetting (ZRTGlobalInfoDefines::CRASH_LOG, enable);

    // Counted install and release: another instance may still record crashes, and the host's
    // own handlers come back when the last one stops.
    if (auto* logger = mProcessorInterface->getLogger())
    {
        if (enable)
            logger->enableCrashReports();
        else
            logger->disableCrashReports();
    }
}

void ZRTGlobalSettingsPopupMenu::chooseStandaloneTestSample()
{
    const ZRTAsyncFileChooser::Request request {
        TEST_SAMPLE_DIALOG_TITLE,
        getTestSampleStartFolder (juce::File::getSpecialLocation (juce::File::currentExecutableFile)),
        "*.wav",
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
    };

    // The chooser calls back after this method has returned. Through the weak reference, a
    // callback that arrives after the menu is destroyed does nothing.
    juce::WeakReference<ZRTGlobalSettingsPopupMenuBase> weakThis (this);

    mTestSampleChooser.launch (request, [weakThis] (const juce::File& chosen)
                               {
                                   auto* menu = weakThis.get();

                                   // An empty File leaves the stored path unchanged, as does a
                                   // destroyed menu.
                                   if (menu == nullptr || chosen == juce::File())
                                       return;

                                   menu->getProcessorInterface()->getGlobalInfo()->setSetting (
                                       ZRTProcessorTestAudio::STANDALONE_TEST_SAMPLE_PATH_ID, chosen.getFullPathName());
                               });
}

void ZRTGlobalSettingsPopupMenu::askToResaveAllSubPresets()
{
    auto* issues = mProcessorInterface->getActionableIssueManager();

    if (issues == nullptr)
        return;

    juce::WeakReference<ZRTGlobalSettingsPopupMenuBase> weakThis (this);

    // The question goes to the issue manager. Only "Yes" runs the resave; "No" has an empty
    // action. The weak reference is to the base class, so the cast back is needed to reach
    // resaveAllSubPresets, and it yields null once the menu is gone.
    issues->addActionableIssue (std::make_shared<ZRTIssues::YesNo> (
                                    mProcessorInterface, "Resave all subpresets",
                                    "This will resave all non-User subpresets to the desktop.",
                                    "Are you sure you wish to continue?",
                                    [weakThis]
                                    {
                                        // The question may outlive the editor that asked it.
                                        if (auto* menu = dynamic_cast<ZRTGlobalSettingsPopupMenu*> (weakThis.get()))
                                            menu->resaveAllSubPresets();
                                    },
                                    std::function<void()>(), "Yes", "No", ZRTIssueIcons::urgentIcon()),
                                true, true);
}

// Returns the output folder, or an empty File when the actions, the graph or this node's processor
// are missing. The folder is on the desktop, named RESAVE_FOLDER_PREFIX followed by the group
// name, and it is revealed once resaveFactorySubPresets returns.
juce::File ZRTGlobalSettingsPopupMenu::resaveAllSubPresets()
{
    auto* actions = subPresetActionsOf (mProcessorInterface);
    auto* graph = mProcessorInterface->getAudioGraphManagerInterface();

    if (actions == nullptr || graph == nullptr || graph->getNodeProcessor (mNodeID) == nullptr)
        return {};

    const auto outputFolder = juce::File::getSpecialLocation (juce::File::userDesktopDirectory)
                                  .getChildFile (RESAVE_FOLDER_PREFIX + mGroupName);
    actions->resaveFactorySubPresets (mNodeID, mGroupName, outputFolder);
    ZRTPlatformLauncher::revealFile (outputFolder, "the folder", ZRTLogger::launchFailureSinkOf (mProcessorInterface));
    return outputFolder;
}
