#pragma once

#include "core/ZRTMessageNames.h"
#include "core/ZRTProcessorAccess.h"
#include "presets/ZRTPresetSection.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

class ZRTAudioGraphManagerInterface;

/** Collects the sections of the running state into trees and applies whole preset trees (a
    preset file of the user's or the state the host saved with its session) to the running
    instance, section by section, between a fade-out and a fade-in.

    Preset tree: any root; "Meta" ("VERSION", "UUID", "TAGS", "PRODUCT_ID") and "App_State" with
    one child per section ("Parameters", "Node_Properties", "Connections",
    "Processor_Group_States", "Processor_Group_Bank_States", "Global_Properties").

    Threads: applying runs on the message thread; a call from another thread is carried out
    there later, on a copy of the tree. An application is one state change for saves on other
    threads (ZRTScopedStateChange). Collecting sections reads the live trees: message thread only
    (a save on another thread reports what the message thread published). */
class ZRTPresetActions : public ZRTProcessorAccess
{
public:
    static const juce::Identifier MetaType;            // "Meta"
    static const juce::Identifier AppStateType;        // "App_State"
    static const juce::Identifier VersionProperty;     // "VERSION"
    static const juce::Identifier UuidProperty;        // "UUID"
    static const juce::Identifier ProductIdProperty;   // "PRODUCT_ID"

    static inline const juce::String& PresetLoadStartedMessage = ZRTMessageNames::PresetLoadStarted;
    static inline const juce::String& PresetLoadStateValidationsMessage = ZRTMessageNames::PresetLoadStateValidations;
    static inline const juce::String& PresetLoadFinishedMessage = ZRTMessageNames::PresetLoadFinished;

    /** What the checks made before anything is applied say about a preset tree. */
    enum class Verdict
    {
        accepted,
        /** "Meta" names a version whose major number is above the product's. */
        needsNewerVersion,
        /** No "App_State": nothing that could be applied (a foreign or broken document). */
        missingAppState
    };

    explicit ZRTPresetActions (ZRTProcessorInterface* processorInterface);
    ~ZRTPresetActions();

    /** Applies a whole preset tree and makes (file, name, uid, pack) the current preset record.
        `restoringSession` is true for the state the host saved: locks are then ignored, the
        closing messages carry true and the load is not counted for analytics.

        A tree that fails the checks (see Verdict) changes nothing: it is logged, a newer
        version is also told to the user, and no message, fade or count happens. Otherwise:
        "PRESET_LOAD_STARTED"; fade-out (unless the processor has not processed audio yet, when
        there is nothing to fade); the sections in order (node properties, parameters,
        processing settings, connections) with graph rebuilds held back; "PERFORM_PRESET_LOAD_
        STATE_VALIDATIONS" while the record still holds the preset's version; the product's
        version into the record; "PRESET_LOAD_FINISHED"; the analytics count; fade-in.

        Message thread (see the class comment); allocates, waits up to 200 ms for the fade. */
    void setCurrentPresetData (const juce::ValueTree& preset, bool restoringSession, juce::File file,
                               juce::String name, juce::String uid, juce::String pack);

    /** A new tree of the running state's section (for Global_Properties the live settings tree
        itself; copy it before adding it to another tree). Message thread (or a thread holding
        its lock); allocates. */
    juce::ValueTree _getPresetSection (PresetSection section);

    /** Applies one section. A section missing from the preset arrives as an invalid tree: node
        properties then return to their defaults, the processing settings to 0 and 5, and the
        connections stay as they are (an empty graph would silence the plug-in). Message thread;
        the caller holds the fade. */
    void _setPresetSection (PresetSection section, const juce::ValueTree& tree, bool ignoreLocks);

    /** Loads a preset file of the user's: a missing file, one that does not parse or one
        without "App_State" is refused with a user-facing issue (queued on the message thread)
        and changes nothing. Message thread; reads the file. */
    void loadDiskBasedPresetFile (juce::File file, juce::String packName);

    //==============================================================================
    /** The checks made before anything of a preset is applied. Any thread. */
    static Verdict checkPreset (const juce::ValueTree& preset);

    /** Logs why a preset was refused and, when it needs a newer version, queues the
        "Update required" notification. Any thread. */
    void reportRefusal (Verdict verdict, const juce::ValueTree& preset, const juce::String& source);

    /** The "VERSION" of the preset's "Meta" ("0.0.0" when either is missing). */
    static juce::String getPresetVersion (const juce::ValueTree& preset);

    /** "This preset requires Pellix v<major> or later to load." for a preset version. */
    static juce::String getUpdateRequiredSubMessage (const juce::String& presetVersion);

    /** The name of a node's child in "Node_Properties": the node's name by ID, "ERROR" for an ID
        outside 1 to 5. */
    static juce::String getNodeSectionName (int nodeID);

    /** How many children of a connections tree name a known node and channel at both ends. */
    static int countUsableConnections (const juce::ValueTree& connections);

private:
    void _applyOnMessageThread (const juce::ValueTree& preset, bool restoringSession, const juce::File& file,
                                const juce::String& name, const juce::String& uid, const juce::String& pack);
    void _applyNodeBypassStates (ZRTAudioGraphManagerInterface& graph);
    void _queueIssueOnMessageThread (std::function<void()> queueIssue);
    void _log (const juce::String& text);

    JUCE_DECLARE_WEAK_REFERENCEABLE (ZRTPresetActions)
    JUCE_DECLARE_NON_COPYABLE (ZRTPresetActions)
};
