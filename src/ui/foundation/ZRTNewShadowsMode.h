#pragma once

#include "ui/foundation/ZRTStackShadow.h"

/** A shadow preset by its number: 0 to 31 are the looks of the preset table; 32 stands for none.
    Widgets and styles name the preset they cast by number, so the type is a plain integer, and
    any value outside the table (a negative one included) means no layers. */
using ZRTNewShadowsMode = int;

namespace ZRTNewShadowsModes
{
inline constexpr ZRTNewShadowsMode numPresets = 32;
/** The initial mode of a renderer: no layers. */
inline constexpr ZRTNewShadowsMode none = 32;

/** The layers of a preset in drawing order; empty for `none` and every value outside 0 to 31. */
juce::Array<ZRTStackShadow> getPresetLayers (ZRTNewShadowsMode mode);
} // namespace ZRTNewShadowsModes
