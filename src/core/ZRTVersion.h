#pragma once

#include <juce_core/juce_core.h>

/** The product's own name, version and build revision. */
class ZRTVersion
{
public:
    static inline const juce::String PRODUCT_NAME { "Pellix" };
    static inline const juce::String PRODUCT_SLUG { "pellix" };
    static inline const juce::String VERSION { "1.3.0" };
    static inline const juce::String REVISION_NUMBER { "14" };

    /** The version, "r" and the revision: "1.3.0r14". */
    static juce::String getVersionWithRevision() { return VERSION + "r" + REVISION_NUMBER; }
};
