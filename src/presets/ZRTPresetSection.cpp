/*
 * Maps each PresetSection to the type name of its tree.
 */
#include "presets/ZRTPresetSection.h"

// The order must match the enum's values: PresetSection::Parameters is 3 and reads "Parameters" at
// index 3.
const juce::StringArray PresetSectionStrings { "Node_Properties",
                                               "Processor_Group_States",
                                               "Processor_Group_Bank_States",
                                               "Parameters",
                                               "Global_Properties",
                                               "Connections" };

juce::Identifier getPresetSectionType (PresetSection section)
{
    return juce::Identifier (PresetSectionStrings[static_cast<int> (section)]);
}
