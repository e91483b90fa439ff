#pragma once

#include <juce_graphics/juce_graphics.h>

/** One layer of a shadow: a copy of the outline, moved, blurred and tinted. */
struct ZRTStackShadow
{
    juce::Colour colour;
    juce::Point<int> offset;
    int radius = 0;
    /** Growth (outer) or shrinkage (inner) of the shape before blurring. */
    int spread = 0;
    /** False: a drop shadow around (and under) the shape; true: drawn only inside the shape. */
    bool inner = false;

    bool operator== (const ZRTStackShadow& other) const noexcept
    {
        return colour == other.colour && offset == other.offset && radius == other.radius
               && spread == other.spread && inner == other.inner;
    }
    bool operator!= (const ZRTStackShadow& other) const noexcept { return ! operator== (other); }
};
