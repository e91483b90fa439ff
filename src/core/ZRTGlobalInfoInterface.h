#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The machine-wide settings stored in "global.settings". */
class ZRTGlobalInfoInterface
{
public:
    virtual ~ZRTGlobalInfoInterface() = default;

    /** Reads "global.settings" into the tree; a bad file keeps the present tree. */
    virtual void loadFromDisk() = 0;
    /** Writes the settings file atomically, merged key by key with what is on disk. */
    virtual void saveToDisk() = 0;
    /** The stored value, or `defaultValue` when the key is absent. Any thread. */
    virtual juce::var getSetting (const juce::Identifier& key, const juce::var& defaultValue) const = 0;
    virtual bool isPointingToStaging() const = 0;
    /** Stores the value and saves the file when it differs from the stored one. On the message
        thread (or before a message thread exists) at once; from any other thread the change is
        handed to the message thread. While an instance built off the message thread is still
        being built, its building thread changes at once and every other thread's change waits
        for the end of construction. Any thread; allocates unless made at once. */
    virtual void setSetting (const juce::Identifier& key, const juce::var& value) = 0;
    /** `setSetting` when the key is absent where the change is made, otherwise nothing. */
    virtual void setDefaultSetting (const juce::Identifier& key, const juce::var& value) = 0;
    /** The live tree, for bindings and listeners. Message thread. */
    virtual juce::ValueTree& getGlobalValueTree() = 0;
    virtual double getFrameRateIntervalMilliseconds() const = 0;
    virtual double getFrameRateIntervalHz() const = 0;
    virtual bool isDevFeaturesModeOn() const = 0;
    virtual bool hasDevFeature (const juce::Identifier& feature) const = 0;
    virtual bool getDevFeatureValue (const juce::Identifier& feature) const = 0;
    /** Stores the feature's value in developer mode (nothing otherwise), made where and when
        `setSetting` would make it. */
    virtual void setDevFeatureValue (const juce::Identifier& feature, bool value) = 0;
    /** Root folder / "Pellix" / "global.settings" (creates the root folder when missing). */
    virtual juce::File getGlobalSettingsFile() = 0;
};
