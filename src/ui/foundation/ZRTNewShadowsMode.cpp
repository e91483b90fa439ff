/*
 * Turns a preset number into its shadow layers. A constexpr table holds two layer slots for each
 * of the `numPresets` presets. `getPresetLayers` copies the used slots, in table order, into
 * `ZRTStackShadow` values that a renderer draws first to last.
 */
#include "ui/foundation/ZRTNewShadowsMode.h"

#include <array>
#include <cstdint>

namespace ZRTNewShadowsModes
{
namespace
{
// One table slot: a packed colour, an integer offset, a blur radius and whether the shadow is
// drawn inside the shape.
struct PresetLayer
{
    std::uint32_t argb = 0; // 0: the preset has no such layer
    // x and y become the layer's offset in pixels; radius is the blur radius.
    int x = 0, y = 0, radius = 0;
    bool inner = false;
};

// Names for the `inner` flag, so each table row reads as outer or inner.
constexpr bool outer = false, inner = true;

// Two layers at most per preset, drawn first to second. Every preset has spread 0.
constexpr std::array<std::array<PresetLayer, 2>, numPresets> presetTable { {
    /*  0 */ { { { 0x40606170, 3, 3, 6, outer }, { 0xFFFFFFFF, -3, -3, 4, outer } } },
    /*  1 */ { { { 0x40606170, 2, 2, 4, outer }, { 0xFFFFFFFF, -2, -2, 4, outer } } },
    /*  2 */ { { { 0x52606170, 0, 1, 4, inner }, {} } },
    /*  3 */ { { { 0x29606170, 0, 1, 2, outer }, { 0x1428293D, 0, 0, 1, outer } } },
    /*  4 */ { { { 0x29606170, 0, 2, 4, outer }, { 0x0A28293D, 0, 0, 1, outer } } },
    /*  5 */ { { { 0x29606170, 0, 4, 8, outer }, { 0x0A28293D, 0, 0, 2, outer } } },
    /*  6 */ { { { 0x29606170, 0, 8, 16, outer }, { 0x0A28293D, 0, 2, 4, outer } } },
    /*  7 */ { { { 0x29606170, 0, 16, 24, outer }, { 0x0A28293D, 0, 2, 8, outer } } },
    /*  8 */ { { { 0x29606170, 0, 20, 32, outer }, { 0x0A28293D, 0, 2, 8, outer } } },
    /*  9 */ { { { 0xBF434B55, -2, -2, 10, outer }, { 0x45060809, 3, 3, 10, outer } } },
    /* 10 */ { { { 0xCC434B55, -4, -4, 11, outer }, { 0x40060809, 4, 5, 11, outer } } },
    /* 11 */ { { { 0x75060809, 5, 8, 20, outer }, { 0x0AFFFFFF, -8, -6, 24, outer } } },
    /* 12 */ { { { 0xFF535B69, -2, -2, 10, outer }, { 0x4C060809, 3, 3, 10, outer } } },
    /* 13 */ { { { 0xCC535B69, -5, -5, 11, outer }, { 0x42060809, 5, 6, 11, outer } } },
    /* 14 */ { { { 0xFF535B69, -8, -6, 24, outer }, { 0x7A060809, 5, 8, 20, outer } } },
    /* 15 */ { { { 0x876C788C, -2, -2, 4, outer }, { 0x59272C33, 2, 2, 4, outer } } },
    /* 16 */ { { { 0x52000000, 0, 1, 4, inner }, {} } },
    /* 17 */ { { { 0x52000000, 0, 1, 1, inner }, {} } },
    /* 18 */ { { { 0x52000000, 0, 1, 2, outer }, { 0x1428293D, 0, 0, 1, outer } } },
    /* 19 */ { { { 0x52000000, 0, 2, 4, outer }, { 0x0A000000, 0, 0, 1, outer } } },
    /* 20 */ { { { 0x52000000, 0, 4, 8, outer }, { 0x0A000000, 0, 0, 2, outer } } },
    /* 21 */ { { { 0x52000000, 0, 8, 16, outer }, { 0x0A000000, 0, 2, 4, outer } } },
    /* 22 */ { { { 0x52000000, 0, 16, 24, outer }, { 0x0A000000, 0, 2, 8, outer } } },
    /* 23 */ { { { 0x52000000, 0, 20, 32, outer }, { 0x0A000000, 0, 2, 8, outer } } },
    /* 24 */ { { { 0x29000000, 0, 2, 4, outer }, { 0x29000000, 0, -2, 4, outer } } },
    /* 25 */ { { { 0x33000000, 1, 0, 4, outer }, {} } },
    /* 26 */ { { { 0x52000000, 0, -2, 2, inner }, { 0x52000000, 0, 2, 2, inner } } },
    /* 27 */ { { { 0xBF535B69, -1, -1, 4, outer }, { 0x540A0B0D, 2, 2, 4, outer } } },
    /* 28 */ { { { 0xBF535B69, -1, -1, 4, outer }, { 0x540A0B0D, 1, 1, 5, outer } } },
    /* 29 */ { { { 0x66535B69, -2, -2, 3, outer }, { 0x5C090A0C, 3, 3, 4, outer } } },
    /* 30 */ { { { 0x66535B69, -1, -1, 4, outer }, { 0x5C090A0C, 2, 2, 5, outer } } },
    /* 31 */ { { { 0xA1000000, 0, 1, 2, outer }, {} } },
} };
} // namespace

// Builds a new array on each call, so callers may change the result freely.
juce::Array<ZRTStackShadow> getPresetLayers (ZRTNewShadowsMode mode)
{
    juce::Array<ZRTStackShadow> layers;
    // Rejects negatives and values of `numPresets` or more, `none` (32) included, with an empty
    // array. Passing the check is also what makes the cast and index below stay in range.
    if (mode < 0 || mode >= numPresets)
        return layers;

    // Walks the preset's two slots in order; that order is the drawing order.
    for (const auto& layer : presetTable[static_cast<size_t> (mode)])
        if (layer.argb != 0)
            layers.add ({ juce::Colour (layer.argb), { layer.x, layer.y }, layer.radius, 0, layer.inner });
    return layers;
}
} // namespace ZRTNewShadowsModes
