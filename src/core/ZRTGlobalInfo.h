#pragma once

#include "core/ZRTGlobalInfoDefines.h"
#include "core/ZRTGlobalInfoInterface.h"
#include "core/ZRTProcessorAccess.h"

#include <atomic>
#include <functional>
#include <set>
#include <thread>
#include <vector>

/** The machine-wide settings of one processor instance: tree "GLOBAL_INFO", read from
    "global.settings" at construction and written back after every effective change.

    Saving writes the keys this instance changed since its last save over what is on disk, so
    instances do not erase each other's keys; the file is replaced atomically. Tree changes are
    made on the message thread; calls from other threads are handed to it.

    An instance built off the message thread (a host's thread, as the framework's VST3 wrapper on
    Linux does) is still being wired up there: its owner's parts add listeners to the tree. Until
    the owner calls constructionFinished(), that thread changes the tree itself and the changes
    of every other thread, the message thread's included, wait in order; they are then handed to
    the message thread. Built on the message thread, an instance has no such phase. */
class ZRTGlobalInfo final : public ZRTGlobalInfoInterface,
                            public ZRTProcessorAccess,
                            private juce::ValueTree::Listener
{
public:
    /** Removes the temporaries of the settings file that saves cut short left (older than a
        minute), loads the file and stores the defaults TOOLTIP_STATE, FRAME_RATE_INDEX,
        CRASH_LOG and ENABLE_OPEN_GL where absent, with one save. A file that cannot be read as
        settings is kept as "global.settings.bad" (logged) when the defaults replace it. */
    explicit ZRTGlobalInfo (ZRTProcessorInterface* processorInterface);
    ~ZRTGlobalInfo() override;

    /** Ends the building phase of an instance built off the message thread: the changes other
        threads made meanwhile are handed to the message thread, in the order they were made.
        The owner calls it once at the end of its own construction, on the thread that built
        this; any other call does nothing. Allocates when changes wait; does not wait. */
    void constructionFinished();

    void loadFromDisk() override;
    void saveToDisk() override;
    juce::var getSetting (const juce::Identifier& key, const juce::var& defaultValue) const override;
    bool isPointingToStaging() const override;
    void setSetting (const juce::Identifier& key, const juce::var& value) override;
    void setDefaultSetting (const juce::Identifier& key, const juce::var& value) override;
    juce::ValueTree& getGlobalValueTree() override;
    double getFrameRateIntervalMilliseconds() const override;
    double getFrameRateIntervalHz() const override;
    bool isDevFeaturesModeOn() const override;
    bool hasDevFeature (const juce::Identifier& feature) const override;
    bool getDevFeatureValue (const juce::Identifier& feature) const override;
    void setDevFeatureValue (const juce::Identifier& feature, bool value) override;
    juce::File getGlobalSettingsFile() override;

    /** The settings file's path without creating anything. */
    static juce::File getSettingsFilePath();

    /** The text written to the settings file for a tree ("\r\n" line ends). */
    static juce::String createFileText (const juce::ValueTree& tree);

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;
    void _updateFrameRate();
    void _removeStaleTemporaries();
    /** Stores TOOLTIP_STATE, FRAME_RATE_INDEX, CRASH_LOG and ENABLE_OPEN_GL where absent and
        saves once when any was. */
    void _storeConstructionDefaults();

    using Change = std::function<void (ZRTGlobalInfo&)>;

    /** Whether this is the thread that builds an instance still being built. Any thread. */
    bool _isBuildingThread() const;
    /** The thread that changes the tree: the building thread while the instance is built, then
        the message thread (any thread without a message manager). Any thread. */
    bool _isOnSettingsThread() const;
    /** Applies `change` here when this is the settings thread, keeps it while the instance is
        built, and hands it to the message thread otherwise. Any thread; allocates unless
        applied here; does not wait beyond the small lock of the waiting changes. */
    void _change (Change change);
    /** Applies the changes kept while the instance was built, in order. Settings thread, once
        built; allocates only as the changes do. */
    void _applyWaitingChanges();
    void _setSettingNow (const juce::Identifier& key, const juce::var& value);
    void _setDefaultSettingNow (const juce::Identifier& key, const juce::var& value);
    void _setDevFeatureValueNow (const juce::Identifier& key, bool value);
    juce::ValueTree _mergeWithFileOnDisk() const;

    juce::ValueTree mGlobalValueTree { ZRTGlobalInfoDefines::GLOBAL_INFO };
    std::atomic<double> mFrameRateHz { 60.0 };
    std::atomic<double> mFrameRateIntervalMs { 1000.0 / 60.0 };
    std::atomic<bool> mDevFeaturesModeOn { false };

    // Guards the tree against readers on other threads; writers run on the message thread.
    juce::CriticalSection mTreeLock;
    // Keys (and developer features) changed since the last save: they win over the file.
    std::set<juce::String> mChangedKeys;
    std::set<juce::String> mChangedDevFeatures;
    // The file on disk could not be read: the next save keeps it as "global.settings.bad".
    bool mKeepFileOnNextSave = false;

    // Built off the message thread: the builder's thread, and whether it is still building.
    const std::thread::id mBuildingThread { std::this_thread::get_id() };
    std::atomic<bool> mBuilding { false };
    // Changes of other threads while the instance is built, in order; with their own lock, since
    // the tree's is held while its listeners run.
    juce::CriticalSection mWaitingLock;
    std::vector<Change> mWaitingChanges;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ZRTGlobalInfo)
    JUCE_DECLARE_NON_COPYABLE (ZRTGlobalInfo)
};
