#pragma once

#include "core/ZRTProcessorAccess.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <map>
#include <vector>

/** Keys and choices of the session tree. */
namespace ZRTSessionInfoDefines
{
extern const juce::Identifier GlobalBPMScalar;   // "GLOBAL_BPM_SCALAR"
extern const juce::Identifier IsNewSession;      // "IS_NEW_SESSION"
extern const juce::Identifier SessionID;         // "SESSION_ID"
/** The same key as GlobalBPMScalar, under the name the settings menu uses. */
extern const juce::Identifier& GLOBAL_BPM_SCALAR;
/** The tempo multipliers the settings menu offers. */
inline constexpr std::array<float, 5> GlobalBPMScalars { 0.25f, 0.5f, 1.0f, 2.0f, 4.0f };
/** Prefix of a parameter's lock property (root property, bool). */
extern const juce::String ParameterLockPrefix;   // "PARAM_LOCK_"
/** Prefix of a node's child of locked properties (child tree, one bool per property). */
extern const juce::String LockedPropertiesPrefix; // "LOCKED_PROPS_"
/** Child holding the file each sub-preset group was last loaded from, one entry per group. */
extern const juce::Identifier LoadedSubPresets;  // "LOADED_SUB_PRESETS"
extern const juce::Identifier LoadedSubPreset;   // "LOADED_SUB_PRESET": an entry
extern const juce::Identifier SubPresetGroup;    // "GROUP"
extern const juce::Identifier SubPresetPath;     // "PATH": below the group's folder, '/' between folders
extern const juce::Identifier SubPresetStoredName; // "STORED_NAME": the "SubPresetName" the file holds
} // namespace ZRTSessionInfoDefines

extern const juce::Identifier BROWSER_SORT_TYPE_PROP;          // "BROWSER_SORT_TYPE"
extern const std::map<int, juce::String> BROWSER_SORT_TYPE_STRINGS; // 0 "", 1 "alpha", 2 "recent"

/** Per-instance state that belongs to the host session rather than to the sound: the tempo
    multiplier, the preset browser's sort order, the new-session flag, the session identifier,
    the user's locks on parameters and node properties, and which file each sub-preset group was
    last loaded from. Presets never carry it.

    The tree is read and written on the message thread only. The audio thread never touches it:
    it reads the tempo multiplier through `getTempoScalar`, an atomic mirror kept by a listener
    on the tree. Nor does a save on a host thread: it reports the copy the message thread
    published (ZRTPublishedState). */
class ZRTSessionInfo : public ZRTProcessorAccess,
                       private juce::ValueTree::Listener
{
public:
    /** "SessionInfo": the tree type and its element name in the processor state. */
    static const juce::String mSessionInfoChunkName;

    /** Builds the tree and gives it its defaults. Message thread. */
    explicit ZRTSessionInfo (ZRTProcessorInterface* processorInterface);
    ~ZRTSessionInfo() override;

    /** Gives each of the four root keys its default where the tree lacks it; an existing value
        is never replaced, whatever its type. Message thread. */
    void _setDefaultValues();

    /** Replaces the tree's properties and children with those of `savedTree` (its listeners are
        told), then fills in missing keys. Message thread. */
    void restoreFrom (const juce::ValueTree& savedTree);

    //==============================================================================
    // Locks (message thread)
    /** True only when the parameter's lock property holds true. */
    bool isParameterLocked (const juce::String& parameterID) const;
    /** Writes the parameter's lock property (true or false). */
    void setParameterLocked (const juce::String& parameterID, bool shouldBeLocked);

    /** True only when the node's lock child holds true for the property. Asking never changes
        the tree (painting a label must not change the saved session). */
    bool isPropertyLocked (int nodeID, const juce::Identifier& property) const;
    /** Locking creates the node's lock child when needed and sets the property to true;
        unlocking removes the property. */
    void setPropertyLocked (int nodeID, const juce::Identifier& property, bool shouldBeLocked);
    /** The node's lock child, or an invalid tree when there is none (never created here). */
    juce::ValueTree getLockedPropertiesOfNode (int nodeID) const;
    /** The node's lock child, created empty (appended last) when missing. */
    juce::ValueTree getOrCreateLockedPropertiesOfNode (int nodeID);

    static juce::Identifier getParameterLockKey (const juce::String& parameterID);
    static juce::Identifier getLockedPropertiesType (int nodeID);

    //==============================================================================
    // Loaded sub-presets (message thread). Kept as text only: what the path names is for the
    // sub-preset actions to check, since a restored session may hold anything.

    /** One entry as it is stored; a value may be missing (void) or of any type. */
    struct StoredSubPreset
    {
        juce::var group;
        juce::var path;
        juce::var storedName;
    };

    /** Records that `group` was loaded from `relativePath` (below the group's folder), which
        stores `storedName`; replaces the group's earlier entry. */
    void setLoadedSubPreset (const juce::String& group, const juce::String& relativePath, const juce::String& storedName);
    /** Removes the group's entry (nothing when there is none). */
    void forgetLoadedSubPreset (const juce::String& group);
    /** Every entry, in stored order, at most `maxEntries` of them (children of other types are
        not entries). */
    std::vector<StoredSubPreset> getLoadedSubPresets (int maxEntries) const;
    /** How many entries the record holds. */
    int getNumLoadedSubPresets() const;

    //==============================================================================
    /** Sets "IS_NEW_SESSION" to false. Message thread. */
    void clearNewSessionFlag();
    bool isNewSession() const;
    juce::String getSessionID() const;

    /** The tempo multiplier for tempo-synced values: the tree's value, or 1 when it is absent,
        not a positive finite number. Any thread, the audio thread included; lock-free. */
    float getTempoScalar() const noexcept { return mTempoScalar.load (std::memory_order_relaxed); }

    /** The session tree. Read and written on the message thread only. */
    juce::ValueTree& getTree() noexcept { return mTree; }

    /** The session tree; other parts bind controls to it and listen to it. Message thread. */
    juce::ValueTree mTree;

private:
    void refreshTempoScalar();
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    std::atomic<float> mTempoScalar { 1.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTSessionInfo)
};
