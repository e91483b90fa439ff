#pragma once

#include <juce_core/juce_core.h>

/** The six sections of a preset and of the processor state, by tree type. */
enum class PresetSection : int
{
    Node_Properties = 0,
    Processor_Group_States = 1,
    Processor_Group_Bank_States = 2,
    Parameters = 3,
    Global_Properties = 4,
    Connections = 5
};

/** Each section's tree type name, indexed by PresetSection. */
extern const juce::StringArray PresetSectionStrings;

/** The type name of a section's tree. */
juce::Identifier getPresetSectionType (PresetSection section);
