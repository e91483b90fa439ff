#pragma once

#include "ui/foundation/ZRTButtonStyle.h"
#include "ui/foundation/ZRTButtonStyleBase.h"

#include <memory>

/** Builds the style object for a look. Message thread only; allocates. */
namespace ZRTButtonStyleFactory
{
/** A new style object of `style` for `owner`; null for a value outside 0 to 40. */
std::unique_ptr<ZRTButtonStyleBase> create (ZRTButtonStyle style, ZRTButton& owner);

/** False for a look that is not drawn yet by its own class: it is drawn by the nearest look of
    its family (a neumorphic, flat-icon or text look) meanwhile. False outside 0 to 40. */
bool hasOwnLook (ZRTButtonStyle style);
} // namespace ZRTButtonStyleFactory
