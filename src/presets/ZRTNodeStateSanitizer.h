#pragma once

#include <juce_data_structures/juce_data_structures.h>

class ZRTProcessorNodeBase;

/** Checks node properties that come from a file or a host session before a node takes them:
    index properties (the voice count option, the limiter mode, the active mapping of a
    multi-mapping parameter) are clamped to their ranges, switches must read as booleans, and no
    numeric property may be NaN or infinite. An unusable value is replaced by the node's current
    one (or removed, so that the node's default applies, when the node has none).

    Message thread; allocates. */
class ZRTNodeStateSanitizer
{
public:
    /** Corrects `incoming` in place for `node`. */
    static void sanitize (const ZRTProcessorNodeBase& node, juce::ValueTree& incoming);
};
