/*
 * Keeps per-instance session state in one ValueTree of type "SessionInfo" and mirrors its tempo
 * multiplier into an atomic float the audio thread can read. The constructor and `restoreFrom`
 * both fill missing root keys with defaults and then re-read the multiplier, while the tree
 * listener re-reads it whenever GLOBAL_BPM_SCALAR changes on the root or the tree is redirected.
 * Parameter locks are bool properties on the root, and node property locks live in one child tree
 * per node. Loaded sub-presets sit in one record child holding one entry per group, matched by its
 * GROUP property.
 */
#include "parameters/ZRTSessionInfo.h"

#include <algorithm>
#include <cmath>

namespace ZRTSessionInfoDefines
{
const juce::Identifier GlobalBPMScalar ("GLOBAL_BPM_SCALAR");
const juce::Identifier IsNewSession ("IS_NEW_SESSION");
const juce::Identifier SessionID ("SESSION_ID");
// Binds to the very same object as GlobalBPMScalar, so both names read and write one key.
const juce::Identifier& GLOBAL_BPM_SCALAR = GlobalBPMScalar;
const juce::String ParameterLockPrefix ("PARAM_LOCK_");
const juce::String LockedPropertiesPrefix ("LOCKED_PROPS_");
const juce::Identifier LoadedSubPresets ("LOADED_SUB_PRESETS");
const juce::Identifier LoadedSubPreset ("LOADED_SUB_PRESET");
const juce::Identifier SubPresetGroup ("GROUP");
const juce::Identifier SubPresetPath ("PATH");
const juce::Identifier SubPresetStoredName ("STORED_NAME");
} // namespace ZRTSessionInfoDefines

const juce::Identifier BROWSER_SORT_TYPE_PROP ("BROWSER_SORT_TYPE");
// Maps the stored BROWSER_SORT_TYPE integer to its name; the default written below, 2, is
// "recent".
const std::map<int, juce::String> BROWSER_SORT_TYPE_STRINGS { { 0, "" }, { 1, "alpha" }, { 2, "recent" } };

const juce::String ZRTSessionInfo::mSessionInfoChunkName ("SessionInfo");

ZRTSessionInfo::ZRTSessionInfo (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface),
      mTree (juce::Identifier (mSessionInfoChunkName))
{
    // Listening starts before the defaults are written, so the default tempo write already reaches
    // the listener.
    mTree.addListener (this);
    _setDefaultValues();
    // Re-reads the multiplier directly, so the mirror is right whether or not a change event
    // fired.
    refreshTempoScalar();
}

ZRTSessionInfo::~ZRTSessionInfo()
{
    // Other parts may hold copies of this shared tree that outlive this object, so the listener
    // must be detached here.
    mTree.removeListener (this);
}

void ZRTSessionInfo::_setDefaultValues()
{
    using namespace ZRTSessionInfoDefines;

    if (! mTree.hasProperty (GlobalBPMScalar))
        mTree.setProperty (GlobalBPMScalar, 1.0, nullptr);

    if (! mTree.hasProperty (BROWSER_SORT_TYPE_PROP))
        mTree.setProperty (BROWSER_SORT_TYPE_PROP, 2, nullptr);

    if (! mTree.hasProperty (IsNewSession))
        mTree.setProperty (IsNewSession, true, nullptr);

    // The identifier is written only when the key is absent, so a restored session keeps the ID it
    // was saved with.
    const auto freshID = juce::Uuid().toString();
    if (! mTree.hasProperty (SessionID))
        mTree.setProperty (SessionID, freshID, nullptr);
}

void ZRTSessionInfo::restoreFrom (const juce::ValueTree& savedTree)
{
    // Replaces every property and child, so keys the saved tree lacks are gone until the defaults
    // below restore them.
    mTree.copyPropertiesAndChildrenFrom (savedTree, nullptr);
    _setDefaultValues();
    // Re-read explicitly, because the copy may not raise a change event for the tempo key.
    refreshTempoScalar();
}

//==============================================================================
juce::Identifier ZRTSessionInfo::getParameterLockKey (const juce::String& parameterID)
{
    // Parameter "cutoff" gives the root property "PARAM_LOCK_cutoff".
    return ZRTSessionInfoDefines::ParameterLockPrefix + parameterID;
}

juce::Identifier ZRTSessionInfo::getLockedPropertiesType (int nodeID)
{
    // Node 7 gives the child type "LOCKED_PROPS_7".
    return ZRTSessionInfoDefines::LockedPropertiesPrefix + juce::String (nodeID);
}

bool ZRTSessionInfo::isParameterLocked (const juce::String& parameterID) const
{
    // An empty ID would name the bare prefix, so it counts as unlocked.
    if (parameterID.isEmpty())
        return false;

    // Read as bool: restored sessions hold the text form ("1", "0") of the stored bool.
    return static_cast<bool> (mTree.getProperty (getParameterLockKey (parameterID)));
}

void ZRTSessionInfo::setParameterLocked (const juce::String& parameterID, bool shouldBeLocked)
{
    // An empty ID is ignored, so no property named by the bare prefix is ever written.
    if (parameterID.isEmpty())
        return;

    // Unlocking stores false rather than removing the key, unlike node property locks.
    mTree.setProperty (getParameterLockKey (parameterID), shouldBeLocked, nullptr);
}

juce::ValueTree ZRTSessionInfo::getLockedPropertiesOfNode (int nodeID) const
{
    return mTree.getChildWithName (getLockedPropertiesType (nodeID));
}

juce::ValueTree ZRTSessionInfo::getOrCreateLockedPropertiesOfNode (int nodeID)
{
    auto child = getLockedPropertiesOfNode (nodeID);
    if (! child.isValid())
    {
        child = juce::ValueTree (getLockedPropertiesType (nodeID));
        mTree.appendChild (child, nullptr);
    }
    return child;
}

bool ZRTSessionInfo::isPropertyLocked (int nodeID, const juce::Identifier& property) const
{
    if (property.isNull())
        return false;

    const auto child = getLockedPropertiesOfNode (nodeID);
    if (! child.isValid())
        return false;

    // A missing property reads as void, which casts to false.
    return static_cast<bool> (child.getProperty (property));
}

void ZRTSessionInfo::setPropertyLocked (int nodeID, const juce::Identifier& property, bool shouldBeLocked)
{
    if (property.isNull())
        return;

    if (shouldBeLocked)
    {
        getOrCreateLockedPropertiesOfNode (nodeID).setProperty (property, true, nullptr);
        return;
    }

    // Unlocking never creates the child, and the child stays in the tree even once it is empty.
    auto child = getLockedPropertiesOfNode (nodeID);
    if (child.isValid())
        child.removeProperty (property, nullptr);
}

//==============================================================================
void ZRTSessionInfo::setLoadedSubPreset (const juce::String& group, const juce::String& relativePath, const juce::String& storedName)
{
    using namespace ZRTSessionInfoDefines;

    auto record = mTree.getOrCreateChildWithName (LoadedSubPresets, nullptr);
    // Entries are found by their GROUP value, and the first match wins.
    auto entry = record.getChildWithProperty (SubPresetGroup, group);

    if (! entry.isValid())
    {
        entry = juce::ValueTree (LoadedSubPreset);
        entry.setProperty (SubPresetGroup, group, nullptr);
        record.appendChild (entry, nullptr);
    }

    // Both values are overwritten on every call, whether the entry is new or existing.
    entry.setProperty (SubPresetPath, relativePath, nullptr);
    entry.setProperty (SubPresetStoredName, storedName, nullptr);
}

void ZRTSessionInfo::forgetLoadedSubPreset (const juce::String& group)
{
    using namespace ZRTSessionInfoDefines;

    auto record = mTree.getChildWithName (LoadedSubPresets);
    record.removeChild (record.getChildWithProperty (SubPresetGroup, group), nullptr);
}

std::vector<ZRTSessionInfo::StoredSubPreset> ZRTSessionInfo::getLoadedSubPresets (int maxEntries) const
{
    using namespace ZRTSessionInfoDefines;

    std::vector<StoredSubPreset> entries;
    const auto record = mTree.getChildWithName (LoadedSubPresets);

    // A missing record is an invalid tree with no children, so the result is empty. With
    // maxEntries 2 and children [entry, other, entry, entry], the loop keeps the first two entries
    // and stops at the third.
    for (const auto& entry : record)
    {
        // The cap is checked first, so a maxEntries of zero or less gives an empty result.
        if (static_cast<int> (entries.size()) >= maxEntries)
            break;

        if (! entry.hasType (LoadedSubPreset))
            continue;

        entries.push_back ({ entry.getProperty (SubPresetGroup), entry.getProperty (SubPresetPath),
                             entry.getProperty (SubPresetStoredName) });
    }

    return entries;
}

int ZRTSessionInfo::getNumLoadedSubPresets() const
{
    const auto record = mTree.getChildWithName (ZRTSessionInfoDefines::LoadedSubPresets);
    // Counts every entry without a cap; children of other types are not counted.
    return static_cast<int> (std::count_if (record.begin(), record.end(), [] (const juce::ValueTree& entry)
                                            { return entry.hasType (ZRTSessionInfoDefines::LoadedSubPreset); }));
}

//==============================================================================
void ZRTSessionInfo::clearNewSessionFlag()
{
    mTree.setProperty (ZRTSessionInfoDefines::IsNewSession, false, nullptr);
}

bool ZRTSessionInfo::isNewSession() const
{
    // A missing flag reads as true, matching the default.
    return static_cast<bool> (mTree.getProperty (ZRTSessionInfoDefines::IsNewSession, true));
}

juce::String ZRTSessionInfo::getSessionID() const
{
    // A missing ID reads as an empty string.
    return mTree.getProperty (ZRTSessionInfoDefines::SessionID).toString();
}

//==============================================================================
void ZRTSessionInfo::refreshTempoScalar()
{
    const auto& stored = mTree.getProperty (ZRTSessionInfoDefines::GlobalBPMScalar);
    // A text value such as "2" converts to a number; text that is not a number reads as 0 and is
    // then replaced by 1 below.
    auto scalar = stored.isVoid() ? 1.0 : static_cast<double> (stored);

    // A damaged session must not hand the tempo-synced rate a zero, negative or NaN tempo.
    if (! std::isfinite (scalar) || scalar <= 0.0)
        scalar = 1.0;

    // Relaxed order is enough, because readers need only this one value and no other memory.
    mTempoScalar.store (static_cast<float> (scalar), std::memory_order_relaxed);
}

void ZRTSessionInfo::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The same key on a child tree is ignored; only the root holds the multiplier.
    if (tree == mTree && property == ZRTSessionInfoDefines::GlobalBPMScalar)
        refreshTempoScalar();
}

void ZRTSessionInfo::valueTreeRedirected (juce::ValueTree&)
{
    // A redirect swaps the tree's shared data, so the stored value may have changed without a
    // property event.
    refreshTempoScalar();
}
