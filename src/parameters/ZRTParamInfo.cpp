/*
 * Builds the name of one modulation attribute for a modulator, either from a per-modulator cache
 * or by composing it.
 */
#include "parameters/ZRTParamInfo.h"

juce::Identifier ZRTParamInfo::getModIdentifier (ModulatorPropertyType type, int modulatorIndex) const
{
    // A type outside the enum is clamped to the nearest column, so both the cache row and the
    // base-name table stay in bounds.
    const auto column = juce::jlimit (0, static_cast<int> (numModulatorPropertyTypes) - 1, static_cast<int> (type));

    if (modulatorIndex >= 0 && static_cast<std::size_t> (modulatorIndex) < modIdentifierCache.size())
    {
        const auto& cached = modIdentifierCache[static_cast<std::size_t> (modulatorIndex)][static_cast<std::size_t> (column)];
        // An empty cache entry falls through to composing the name.
        if (cached.isNotEmpty())
            return cached;
    }

    const juce::String* baseNames[] = { &modAmountName, &modBypassName, &modBipolarName, &modRemapSkewName, &modDepthRangeName };
    return *baseNames[column] + juce::String (modulatorIndex);
}
