#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

/** The blur that softens each shadow layer: Mario Klingemann's Stack Blur on one channel, an
    integer approximation of a Gaussian that costs the same for every radius. */
namespace ZRTStackBlur
{
/** Multipliers by radius (0 to 254): `stackblur_mul[r] >> stackblur_shr[r]` divides by the
    stack's weight sum (r + 1)^2. The algorithm's published tables. */
extern const std::array<std::uint16_t, 255> stackblur_mul;
extern const std::array<std::uint8_t, 255> stackblur_shr;

/** The radius the blur really uses: at most 254, and 2 for anything below 3. */
unsigned int getEffectiveRadius (unsigned int radius) noexcept;

/** Blurs a single-channel image in place: a horizontal pass over every row, then a vertical
    pass over every column; outside the image the edge pixel repeats. A null image, an image of
    zero width or height and an image of any other format are left unchanged.
    Message thread or any thread that owns the image; does not allocate beyond a small stack. */
void applyStackBlurBW (juce::Image& image, unsigned int radius);
} // namespace ZRTStackBlur
