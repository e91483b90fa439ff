#pragma once

#include <juce_graphics/juce_graphics.h>

/** An embedded raster image (PNG, JPEG or GIF bytes) kept rescaled to its on-screen size times
    the display scale, so that painting draws it without resampling.

    Owners set `imageData` and `imageDataSize` once; in `resized` they set `bounds` (and call
    `_updateImage` when the size changed and an image exists); in `paint` they store the
    context's physical pixel scale in `scale`, call `_updateImage` when it changed or no image
    exists yet, and draw `image` into their area. Message thread only; allocates. */
class ZRTScaledImage
{
public:
    /** Rebuilds `image` for the present `bounds` and `scale`. The bytes are decoded once per
        process (the image cache keys them by their address) and only rescaled here. Without
        data or with an empty area nothing changes; a size that rounds to no pixel, or bytes no
        reader recognises, leave `image` null, so the owner draws nothing. */
    void _updateImage();

    juce::Image image;
    juce::Rectangle<float> bounds;
    float scale = 1.0f;
    const void* imageData = nullptr;
    int imageDataSize = 0;
};
