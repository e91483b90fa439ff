#pragma once

// The interface colour palette: 38 opaque colours in hue families whose shade numbers rise from
// light to dark, plus BLACK. Readers take the entries by value or const reference and derive
// variants (alpha, blends) at the point of use.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

namespace ZRTInterfaceDefines::Colors
{
// Inline variables: one definition for the whole program, and each source file that includes
// this header sees them initialised before its own static objects.
inline const juce::Colour MONO_000 { 0xFFF2F2F5 };
inline const juce::Colour MONO_100 { 0xFFE4E4EB };
inline const juce::Colour MONO_200 { 0xFFC9C9D2 };
inline const juce::Colour MONO_300 { 0xFFA6AEC0 };
inline const juce::Colour MONO_400 { 0xFF6F788A };
inline const juce::Colour MONO_500 { 0xFF4E5765 };
inline const juce::Colour MONO_600 { 0xFF434C5A };
inline const juce::Colour MONO_700 { 0xFF353D47 };
inline const juce::Colour MONO_800 { 0xFF282C33 };
inline const juce::Colour MONO_900 { 0xFF1C1F24 };
inline const juce::Colour MONO_1000 { 0xFF131619 };

inline const juce::Colour PURPS_100 { 0xFFA68BFA };
inline const juce::Colour PURPS_200 { 0xFF8D7AFF };
inline const juce::Colour PURPS_300 { 0xFF6D29D9 };
inline const juce::Colour PURPS_400 { 0xFF541DAA };

inline const juce::Colour YELLOW_100 { 0xFFFBCB15 };
inline const juce::Colour YELLOW_200 { 0xFFA78500 };

inline const juce::Colour ORANGE_100 { 0xFFFFA42E };
inline const juce::Colour ORANGE_200 { 0xFFE9680A };
inline const juce::Colour ORANGE_300 { 0xFFB67520 };
inline const juce::Colour ORANGE_400 { 0xFF885818 };

inline const juce::Colour BLUE_100 { 0xFF57A7E1 };
inline const juce::Colour BLUE_200 { 0xFF3676D4 };
inline const juce::Colour BLUE_300 { 0xFF665CEA };
inline const juce::Colour BLUE_400 { 0xFF3A4D97 };

inline const juce::Colour TEAL_100 { 0xFF72E0E7 };
inline const juce::Colour TEAL_200 { 0xFF0DCBE0 };
inline const juce::Colour TEAL_300 { 0xFF00939E };
inline const juce::Colour TEAL_400 { 0xFF01666E };

inline const juce::Colour PINK_100 { 0xFFE69EFF };
inline const juce::Colour PINK_200 { 0xFFBF85D5 };
inline const juce::Colour PINK_300 { 0xFF9D55B6 };
inline const juce::Colour PINK_400 { 0xFF6B3B7B };

inline const juce::Colour RED_100 { 0xFFFF4647 };
inline const juce::Colour RED_200 { 0xFFB63232 };

inline const juce::Colour GREEN_100 { 0xFF22D47E };
inline const juce::Colour GREEN_200 { 0xFF359566 };

inline const juce::Colour BLACK { 0xFF000000 };

// Family arrays, lightest shade first. They hold the addresses of the palette entries, so a
// family never holds a stale copy of a colour.
template <size_t N>
using ColourFamily = std::array<const juce::Colour*, N>;

inline constexpr ColourFamily<11> MONO_FAMILY { &MONO_000, &MONO_100, &MONO_200, &MONO_300,
                                                &MONO_400, &MONO_500, &MONO_600, &MONO_700,
                                                &MONO_800, &MONO_900, &MONO_1000 };
inline constexpr ColourFamily<4> PURPS_FAMILY { &PURPS_100, &PURPS_200, &PURPS_300, &PURPS_400 };
inline constexpr ColourFamily<4> ORANGE_FAMILY { &ORANGE_100, &ORANGE_200, &ORANGE_300, &ORANGE_400 };
inline constexpr ColourFamily<4> BLUE_FAMILY { &BLUE_100, &BLUE_200, &BLUE_300, &BLUE_400 };
inline constexpr ColourFamily<4> TEAL_FAMILY { &TEAL_100, &TEAL_200, &TEAL_300, &TEAL_400 };
inline constexpr ColourFamily<4> PINK_FAMILY { &PINK_100, &PINK_200, &PINK_300, &PINK_400 };

/** The next lighter shade of a palette colour: the previous entry of its family array, or the
    100 shade for the 200 shade of YELLOW, RED and GREEN (which have no array). Empty for the
    lightest shade of a family, for BLACK and for colours outside the palette. Any thread. */
std::optional<juce::Colour> getNextLighterShade (juce::Colour colour);
} // namespace ZRTInterfaceDefines::Colors
