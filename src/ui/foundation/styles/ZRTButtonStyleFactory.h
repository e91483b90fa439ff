#pragma once

#include "ui/foundation/ZRTButtonStyle.h"
#include "ui/foundation/ZRTButtonStyleBase.h"

#include <memory>

/** Builds the style object for a look. Message thread only; allocates. */
namespace ZRTButtonStyleFactory
{
/** A new style object of `style` for `owner`; null for a value outside 0 to 40. */
std::unique_ptr<ZRTButtonStyleBase> create (ZRTButtonStyle style, ZRTButton& owner);
} // namespace ZRTButtonStyleFactory
