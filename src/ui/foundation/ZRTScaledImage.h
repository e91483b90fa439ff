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
        process (the image cache keys them by their address, and keeps them for the process)
        and only rescaled here. Scaled images of the same bytes at the same pixel size share
        one rescaled image, so owners draw `image` and never write into it. Without
        data or with an empty area nothing changes; a size that rounds to no pixel, or bytes no
        reader recognises, leave `image` null, so the owner draws nothing. */
    void _updateImage();

    /** The decoded image of embedded bytes from the framework's image cache (keyed by their
        address), decoding them on a miss. A decoded image stays in the cache for the rest of the
        process, past the cache's timeout. Null for bytes no reader recognises. Any thread. */
    static juce::Image getDecodedImage (const void* data, int dataSize);

    /** Decodes embedded bytes on a background thread, so that the first `getDecodedImage` for
        them (the first editor's paint) finds them decoded, or waits for the rest of the
        decoding rather than starting it over. Returns at once; message thread (a processor's
        construction), like the cache it checks. The framework's shutdown (a host letting go of
        the last instance) does not wait for a decode: the thread is left to end on its own. */
    static void preloadDecodedImage (const void* data, int dataSize);

    juce::Image image;
    juce::Rectangle<float> bounds;
    float scale = 1.0f;
    const void* imageData = nullptr;
    int imageDataSize = 0;
};
