#pragma once

#include <juce_core/juce_core.h>

/** The names of the bus messages that one part posts and parts of other layers hear: here, below
    all of them, so that a listener needs nothing of the poster but the name. What the values
    carry belongs to each name. Inline variables: every unit that includes this header sees them
    initialised before its own load-time constants are built from them. */
namespace ZRTMessageNames
{
/** A preset load begins (after its checks, before the fade-out). */
inline const juce::String PresetLoadStarted { "PRESET_LOAD_STARTED" };
/** A preset's sections are applied while the record still holds its version; value 1: whether
    the host's session is being restored. */
inline const juce::String PresetLoadStateValidations { "PERFORM_PRESET_LOAD_STATE_VALIDATIONS" };
/** A preset load is complete; value 1: whether the host's session is being restored. */
inline const juce::String PresetLoadFinished { "PRESET_LOAD_FINISHED" };
/** A sub-preset was applied; value 1: its group's name. */
inline const juce::String SubPresetLoadFinished { "SUB_PRESET_LOAD_FINISHED" };
/** The modulation panel asks for a modulator's quick view; value 1: the modulator. */
inline const juce::String ShowModulatorQuickView { "SHOW_MODULATOR_QUICK_VIEW" };
/** The actionable-issue queue changed (an issue added or removed, or another one made active). */
inline const juce::String ActionableIssueQueueChanged { "ACTIONABLE_ISSUE_QUEUE_CHANGED" };
/** Any part asks the issue popup to open on the active issue (or the product's own card). */
inline const juce::String ShowActionableIssuePopup { "SHOW_ACTIONABLE_ISSUE_POPUP" };
/** Any part asks the issue popup to close; the queue stays as it is. */
inline const juce::String HideActionableIssuePopup { "HIDE_ACTIONABLE_ISSUE_POPUP" };
} // namespace ZRTMessageNames
