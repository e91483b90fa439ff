/*
 * Blurs one-channel images in place with the stack blur. Each line is processed by keeping a
 * running weighted sum and a ring buffer (the "stack") of the pixels in the window, so every
 * output pixel costs a few additions whatever the radius. The multiplier and shift tables, indexed
 * by the effective radius, turn that sum into an average without a division. `applyStackBlurBW`
 * runs the same line routine twice: once along rows, then along columns.
 */
#include "ui/foundation/ZRTStackBlur.h"

#include <algorithm>

namespace ZRTStackBlur
{
// Indexed by radius 0 to 254. `getEffectiveRadius` keeps every index inside these 255 entries.
const std::array<std::uint16_t, 255> stackblur_mul {
    512, 512, 456, 512, 328, 456, 335, 512, 405, 328, 271, 456, 388, 335, 292, 512,
    454, 405, 364, 328, 298, 271, 496, 456, 420, 388, 360, 335, 312, 292, 273, 512,
    482, 454, 428, 405, 383, 364, 345, 328, 312, 298, 284, 271, 259, 496, 475, 456,
    437, 420, 404, 388, 374, 360, 347, 335, 323, 312, 302, 292, 282, 273, 265, 512,
    497, 482, 468, 454, 441, 428, 417, 405, 394, 383, 373, 364, 354, 345, 337, 328,
    320, 312, 305, 298, 291, 284, 278, 271, 265, 259, 507, 496, 485, 475, 465, 456,
    446, 437, 428, 420, 412, 404, 396, 388, 381, 374, 367, 360, 354, 347, 341, 335,
    329, 323, 318, 312, 307, 302, 297, 292, 287, 282, 278, 273, 269, 265, 261, 512,
    505, 497, 489, 482, 475, 468, 461, 454, 447, 441, 435, 428, 422, 417, 411, 405,
    399, 394, 389, 383, 378, 373, 368, 364, 359, 354, 350, 345, 341, 337, 332, 328,
    324, 320, 316, 312, 309, 305, 301, 298, 294, 291, 287, 284, 281, 278, 274, 271,
    268, 265, 262, 259, 257, 507, 501, 496, 491, 485, 480, 475, 470, 465, 460, 456,
    451, 446, 442, 437, 433, 428, 424, 420, 416, 412, 408, 404, 400, 396, 392, 388,
    385, 381, 377, 374, 370, 367, 363, 360, 357, 354, 350, 347, 344, 341, 338, 335,
    332, 329, 326, 323, 320, 318, 315, 312, 310, 307, 304, 302, 299, 297, 294, 292,
    289, 287, 285, 282, 280, 278, 275, 273, 271, 269, 267, 265, 263, 261, 259,
};

const std::array<std::uint8_t, 255> stackblur_shr {
    9, 11, 12, 13, 13, 14, 14, 15, 15, 15, 15, 16, 16, 16, 16, 17, 17, 17, 17, 17, 17, 17, 18, 18, 18, 18, 18, 18, 18, 18, 18, 19,
    19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 21,
    21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 22, 22, 22, 22, 22, 22,
    22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 23,
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
};

// Examples: 0 and 1 give 2, 2 gives 2, 7 gives 7, and 300 gives 254.
unsigned int getEffectiveRadius (unsigned int radius) noexcept
{
    const auto limited = std::min (radius, 254u);
    return limited < 3 ? 2u : limited;
}

namespace
{
/** One pass of the stack blur over `count` lines of `length` pixels, in place. `step` is the
    distance between neighbouring pixels of a line, `lineStep` the distance between lines. */
void blurLines (std::uint8_t* first, int count, int length, int step, int lineStep, unsigned int radius,
                std::array<std::uint8_t, 2 * 254 + 1>& stack)
{
    const auto r = static_cast<int> (radius);
    const auto div = 2 * r + 1;
    const auto last = length - 1;
    // The table value is widened to 64 bits because `sum * mul` can exceed 32 bits. The largest
    // sum is 255 * 255^2 = 16,581,375, and multiplied by 512 it passes 2^32.
    const std::uint64_t mul = stackblur_mul[radius];
    const unsigned int shr = stackblur_shr[radius];

    for (int line = 0; line < count; ++line)
    {
        // Computed as ptrdiff_t so that a large line index times the stride does not overflow int.
        auto* const start = first + static_cast<std::ptrdiff_t> (line) * lineStep;
        const auto at = [start, step] (int i) -> std::uint8_t& { return start[static_cast<std::ptrdiff_t> (i) * step]; };

        // `sum` is the triangle-weighted total of the window. `sumOut` holds the left half
        // including the centre, and `sumIn` holds the right half.
        std::uint32_t sum = 0, sumIn = 0, sumOut = 0;

        // Left half of the stack: the first pixel repeated, weights 1 .. r + 1.
        for (int i = 0; i <= r; ++i)
        {
            stack[static_cast<size_t> (i)] = at (0);
            sum += at (0) * static_cast<std::uint32_t> (i + 1);
            sumOut += at (0);
        }

        // Right half: the next r pixels (the last one repeated past the end), weights r .. 1.
        for (int i = 1; i <= r; ++i)
        {
            const auto value = at (std::min (i, last));
            stack[static_cast<size_t> (i + r)] = value;
            sum += value * static_cast<std::uint32_t> (r + 1 - i);
            sumIn += value;
        }

        auto stackPointer = r;
        // The index of the last pixel already loaded into the stack. It stops at `last`, which
        // makes the edge pixel repeat past the end.
        auto readPosition = std::min (r, last);

        for (int x = 0; x < length; ++x)
        {
            at (x) = static_cast<std::uint8_t> ((sum * mul) >> shr);
            // Sliding the window one step lowers every left-half weight by one.
            sum -= sumOut;

            // The slot at `stackPointer - r` (mod div) holds the oldest pixel. For example, with r
            // = 2 (div = 5) and stackPointer = 2, that is slot 0. It is overwritten in place by
            // the incoming pixel.
            auto stackStart = stackPointer + div - r;
            if (stackStart >= div)
                stackStart -= div;
            auto& leaving = stack[static_cast<size_t> (stackStart)];
            sumOut -= leaving;

            if (readPosition < last)
                ++readPosition;
            leaving = at (readPosition);
            sumIn += leaving;
            // Adding the right half raises each incoming weight by one, the new pixel included.
            sum += sumIn;

            if (++stackPointer >= div)
                stackPointer = 0;
            // The pixel that becomes the new centre moves from the incoming half to the outgoing
            // half.
            const auto centre = stack[static_cast<size_t> (stackPointer)];
            sumOut += centre;
            sumIn -= centre;
        }
    }
}
} // namespace

void applyStackBlurBW (juce::Image& image, unsigned int radius)
{
    if (! image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0
        || image.getFormat() != juce::Image::SingleChannel)
        return;

    const auto r = getEffectiveRadius (radius);
    // The pixels are written straight through the read-write bitmap data.
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    // 509 slots cover the largest window (2 * 254 + 1). Each line refills the first 2r + 1 slots,
    // so one stack serves both passes.
    std::array<std::uint8_t, 2 * 254 + 1> stack {};

    blurLines (pixels.data, pixels.height, pixels.width, pixels.pixelStride, pixels.lineStride, r, stack);
    // Swapping length and count, and the two strides, turns the row pass into a column pass over
    // the already row-blurred pixels.
    blurLines (pixels.data, pixels.width, pixels.height, pixels.lineStride, pixels.pixelStride, r, stack);
}
} // namespace ZRTStackBlur
