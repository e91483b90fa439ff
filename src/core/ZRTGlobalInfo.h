#pragma once

#include "core/ZRTGlobalInfoDefines.h"
#include "core/ZRTGlobalInfoInterface.h"
#include "core/ZRTProcessorAccess.h"

#include <atomic>
#include <set>

/** The machine-wide settings of one processor instance: tree "GLOBAL_INFO", read from
    "global.settings" at construction and written back after every effective change.

    Saving writes the keys this instance changed since its last save over what is on disk, so
    instances do not erase each other's keys; the file is replaced atomically. Tree changes are
    made on the message thread; calls from other threads are handed to it. */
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
    bool _isOnSettingsThread() const;
    void _setSettingNow (const juce::Identifier& key, const juce::var& value);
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

    JUCE_DECLARE_WEAK_REFERENCEABLE (ZRTGlobalInfo)
    JUCE_DECLARE_NON_COPYABLE (ZRTGlobalInfo)
};
