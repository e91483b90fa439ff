#pragma once

#include "core/ZRTVersion.h"
#include "core/ZRTProcessorAccess.h"

#include <juce_core/juce_core.h>

/** The record of the preset applied last: what the host session saves beside the state, what
    the preset bar shows and what analytics compares. Written only by
    ZRTPresetActions::setCurrentPresetData, read through its fields. Message thread only (a save
    on a host thread reports the record the message thread published with the state). */
class ZRTCurrentPresetInfo : public ZRTProcessorAccess
{
public:
    static inline const juce::String DEFAULT_NAME { "Default" };
    static inline const juce::String DEFAULT_UID { "NA" };

    explicit ZRTCurrentPresetInfo (ZRTProcessorInterface* processorInterface) noexcept
        : ZRTProcessorAccess (processorInterface) {}

    /** Full path of the preset file last applied; empty when none. */
    juce::String path;
    /** The preset's name: its file name without extension. */
    juce::String name { DEFAULT_NAME };
    /** The preset's "UUID" from its "Meta". */
    juce::String uid { DEFAULT_UID };
    /** The pack folder the preset came from. */
    juce::String pack;
    /** The product version of the applied state: the preset's own while a load validates it,
        the product's afterwards. */
    juce::String version { ZRTVersion::VERSION };
};
