// The stack blur on single-channel images: symmetry, the radius limits, edges and odd sizes.
#include <gtest/gtest.h>

#include "ui/foundation/ZRTStackBlur.h"

#include <cmath>

namespace
{
// A black single-channel image with one full-value pixel, whose blur shows the kernel's shape.
juce::Image makeImpulse (int width, int height, int x, int y)
{
    // true clears the pixels, so everything but the impulse starts at 0.
    juce::Image image (juce::Image::SingleChannel, width, height, true);
    image.setPixelAt (x, y, juce::Colours::white);
    return image;
}

int valueAt (const juce::Image& image, int x, int y)
{
    // A single-channel image reports its one value as the colour's alpha.
    return image.getPixelAt (x, y).getAlpha();
}

// Compares values over a's size only, so b must be at least as large as a.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (valueAt (a, x, y) != valueAt (b, x, y))
                return false;
    return true;
}
} // namespace

TEST (StackBlur, TheTablesDivideByTheStackWeight)
{
    // stackblur_mul[r] >> stackblur_shr[r] is the smallest multiplier that divides by (r + 1)^2.
    for (size_t r = 0; r < 255; ++r)
    {
        // The weight of a triangle kernel of radius r: 1 + 2 + ... + (r + 1) + ... + 2 + 1 = (r +
        // 1)^2.
        const auto weight = (double) ((r + 1) * (r + 1));
        const auto scale = std::ldexp (1.0, ZRTStackBlur::stackblur_shr[r]);
        // Together with the next check, mul is the ceiling of 2^shr / weight; for r = 2, weight 9,
        // shr 12, 4096 / 9 = 455.1, so mul must be 456.
        EXPECT_GE (ZRTStackBlur::stackblur_mul[r], scale / weight) << "radius " << r;
        EXPECT_LT (ZRTStackBlur::stackblur_mul[r] - 1, scale / weight) << "radius " << r;
        // For r = 0 this gives shr 9, and the checks above then force mul to exactly 512.
        EXPECT_EQ (ZRTStackBlur::stackblur_shr[r], (int) std::floor (std::log2 (weight)) + 9) << "radius " << r;
    }
}

TEST (StackBlur, AnImpulseBlursSymmetricallyIntoATriangleOfTheRadius)
{
    for (const unsigned int radius : { 3u, 6u, 10u })
    {
        // With radius at most 10 the blur stays well inside 41 pixels, so the edges play no part.
        const int size = 41, centre = 20;
        auto image = makeImpulse (size, size, centre, centre);
        ZRTStackBlur::applyStackBlurBW (image, radius);

        // The kernel is a triangle of weight sum (r + 1)^2 in each direction: the peak keeps
        // 1 / (r + 1)^2 of the impulse (integer truncation takes at most one step off).
        const auto expectedPeak = 255.0 / std::pow (radius + 1.0, 2.0);
        // For radius 3, 255 / 16 = 15.9, so 15 or 16 passes.
        EXPECT_NEAR (valueAt (image, centre, centre), expectedPeak, 1.0) << "radius " << radius;

        // Goes two pixels past the radius, where all four directions must already read 0.
        for (int d = 1; d <= (int) radius + 2; ++d)
        {
            const auto right = valueAt (image, centre + d, centre);
            EXPECT_EQ (right, valueAt (image, centre - d, centre)) << "radius " << radius << ", distance " << d;
            EXPECT_EQ (right, valueAt (image, centre, centre + d)) << "radius " << radius << ", distance " << d;
            EXPECT_EQ (right, valueAt (image, centre, centre - d)) << "radius " << radius << ", distance " << d;
            // Values never rise moving away from the centre.
            EXPECT_LE (right, valueAt (image, centre + d - 1, centre)) << "radius " << radius << ", distance " << d;
        }

        // Along one line the triangle reaches exactly r pixels to either side.
        auto line = makeImpulse (size, 1, centre, 0);
        // A one-row image shows the horizontal reach on its own.
        ZRTStackBlur::applyStackBlurBW (line, radius);
        for (const auto side : { -1, 1 })
        {
            // The last pixel inside the radius is still lit; the first one outside is 0.
            EXPECT_GT (valueAt (line, centre + side * (int) radius, 0), 0) << "radius " << radius;
            EXPECT_EQ (valueAt (line, centre + side * ((int) radius + 1), 0), 0) << "radius " << radius;
        }
    }
}

TEST (StackBlur, RadiusIsLimitedToTwoAnd254)
{
    struct Case { unsigned int asked, used; };
    // Below 2 goes up to 2, above 254 down to 254, anything between passes unchanged.
    for (const auto c : { Case { 0, 2 }, Case { 1, 2 }, Case { 2, 2 }, Case { 3, 3 }, Case { 100, 100 },
                          Case { 254, 254 }, Case { 255, 254 }, Case { 300, 254 } })
        EXPECT_EQ (ZRTStackBlur::getEffectiveRadius (c.asked), c.used) << c.asked;

    // And the pixels agree: radius 0 blurs like 2, radius 300 like 254.
    struct Pair { unsigned int asked, same; int size; };
    // Width 601 keeps a radius-254 blur, 509 pixels across, clear of the edges; height 3 puts the
    // impulse in the middle row.
    for (const auto p : { Pair { 0, 2, 15 }, Pair { 1, 2, 15 }, Pair { 300, 254, 601 } })
    {
        auto asked = makeImpulse (p.size, 3, p.size / 2, 1);
        auto same = asked.createCopy();
        ZRTStackBlur::applyStackBlurBW (asked, p.asked);
        ZRTStackBlur::applyStackBlurBW (same, p.same);
        EXPECT_TRUE (samePixels (asked, same)) << p.asked;
    }

    // Control: two radii inside the range must differ, so the matches above are not trivial.
    auto small = makeImpulse (15, 15, 7, 7);
    auto larger = small.createCopy();
    ZRTStackBlur::applyStackBlurBW (small, 2);
    ZRTStackBlur::applyStackBlurBW (larger, 3);
    EXPECT_FALSE (samePixels (small, larger));
}

TEST (StackBlur, EdgesRepeatSoAFlatImageStaysFlat)
{
    // A blur that read zeros past the edges would darken the border.
    for (const auto size : { juce::Point<int> (1, 1), juce::Point<int> (1, 9), juce::Point<int> (9, 1),
                             juce::Point<int> (12, 7), juce::Point<int> (3, 40) })
    {
        // Left uncleared and then filled with 200 everywhere by the next line.
        juce::Image image (juce::Image::SingleChannel, size.x, size.y, false);
        image.clear (image.getBounds(), juce::Colours::white.withAlpha ((juce::uint8) 200));
        // Radius 20 exceeds every dimension here, down to a single pixel, so the repeated edges
        // supply all neighbours.
        ZRTStackBlur::applyStackBlurBW (image, 20);

        // Within 1 allows for the rounding of the division by the stack weight.
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                ASSERT_NEAR (valueAt (image, x, y), 200, 1) << size.x << " x " << size.y << " at " << x << ", " << y;
    }
}

TEST (StackBlur, NullAndOtherFormatsAreLeftAlone)
{
    juce::Image null;
    ZRTStackBlur::applyStackBlurBW (null, 5);
    EXPECT_TRUE (null.isNull());

    juce::Image argb (juce::Image::ARGB, 9, 9, true);
    argb.setPixelAt (4, 4, juce::Colours::red);
    // Only single-channel images are blurred: the red pixel stays red and its neighbour stays
    // clear.
    ZRTStackBlur::applyStackBlurBW (argb, 5);
    EXPECT_EQ (argb.getPixelAt (4, 4), juce::Colours::red);
    EXPECT_EQ (argb.getPixelAt (5, 4).getAlpha(), 0);
}

TEST (StackBlur, ASubImageIsBlurredWithinItsOwnBounds)
{
    // A clipped image shares its parent's pixels with the parent's line stride.
    juce::Image parent (juce::Image::SingleChannel, 30, 30, true);
    parent.setPixelAt (15, 15, juce::Colours::white);
    parent.setPixelAt (2, 2, juce::Colours::white);
    // Covers x and y 10 to 20, so (15, 15) is inside and (2, 2) is not.
    auto region = parent.getClippedImage ({ 10, 10, 11, 11 });

    ZRTStackBlur::applyStackBlurBW (region, 3);

    // The pixel outside the region keeps its full value.
    EXPECT_EQ (valueAt (parent, 2, 2), 255);
    EXPECT_GT (valueAt (parent, 15, 15), 0);
    EXPECT_LT (valueAt (parent, 15, 15), 255);
    EXPECT_EQ (valueAt (parent, 16, 15), valueAt (parent, 14, 15));
    // Row 9 and column 21 sit just outside the region; both stay 0, so nothing spread past the
    // clipped bounds.
    for (int i = 0; i < 30; ++i)
    {
        EXPECT_EQ (valueAt (parent, i, 9), 0) << i;
        EXPECT_EQ (valueAt (parent, 21, i), 0) << i;
    }
}
