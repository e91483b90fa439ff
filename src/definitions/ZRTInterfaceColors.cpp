/*
 * Finds the next lighter shade of a palette colour. It searches each colour family for the colour
 * and takes the entry before it, then falls back to a few fixed pairs. A colour found nowhere, or
 * the first entry of a family, gives std::nullopt.
 */
#include "definitions/ZRTInterfaceColors.h"

namespace ZRTInterfaceDefines::Colors
{
namespace
{
// The search starts at index 1 because the first entry has no entry before it. Family entries are
// pointers, so each one is dereferenced before comparing.
template <size_t N>
std::optional<juce::Colour> findLighterInFamily (const ColourFamily<N>& family, juce::Colour colour)
{
    for (size_t i = 1; i < N; ++i)
        if (*family[i] == colour)
            return *family[i - 1];

    return std::nullopt;
}
} // namespace

std::optional<juce::Colour> getNextLighterShade (juce::Colour colour)
{
    // Every palette value is distinct, so at most one of these finds the colour.
    for (auto found : { findLighterInFamily (MONO_FAMILY, colour),
                        findLighterInFamily (PURPS_FAMILY, colour),
                        findLighterInFamily (ORANGE_FAMILY, colour),
                        findLighterInFamily (BLUE_FAMILY, colour),
                        findLighterInFamily (TEAL_FAMILY, colour),
                        findLighterInFamily (PINK_FAMILY, colour) })
        if (found.has_value())
            return found;

    // These colours sit outside the families, so each 200 shade maps directly to its 100 shade.
    if (colour == YELLOW_200) return YELLOW_100;
    if (colour == RED_200)    return RED_100;
    if (colour == GREEN_200)  return GREEN_100;

    return std::nullopt;
}
} // namespace ZRTInterfaceDefines::Colors
