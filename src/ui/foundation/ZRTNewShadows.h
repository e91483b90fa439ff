#pragma once

#include "ui/foundation/ZRTNewShadowsMode.h"

/** A shadow renderer: the layers of one preset, rendered for an outline into a cached image and
    drawn from that cache until the owner invalidates it.

    Owners hold it by value (or by unique pointer) and call `renderForPath` from their paint.
    Message thread only; rendering allocates (the cache and one mask per layer), drawing from the
    cache does not. */
class ZRTNewShadows
{
public:
    ZRTNewShadows() = default;

    /** Replaces the layers with those of `newMode` and invalidates the cache; nothing happens
        while `newMode` is the stored mode. */
    void setShadowMode (ZRTNewShadowsMode newMode);

    /** Renders the layers for `path` into the cache when it is invalid, then draws the cache into
        `area` of `g`. `path` is relative to the top-left corner of `area` and is moved by
        `pathOffset` before rendering. An area of zero width or height draws nothing and leaves
        the cache as it was. */
    void renderForPath (juce::Graphics& g, juce::Rectangle<int> area, juce::Path path);

    /** All layers composited for the last render area (ARGB, that area's size); null before the
        first render. */
    juce::Image cachedImage;
    /** True while `cachedImage` holds the layers of `mode`; owners clear it to force a render, for
        instance when the area's size or the outline changed. */
    bool isRendered = false;
    /** The path of the most recent `renderForPath` call. */
    juce::Path lastPath;
    ZRTNewShadowsMode mode = ZRTNewShadowsModes::none;
    /** The layers, drawn in array order. */
    juce::Array<ZRTStackShadow> shadows;
    /** Moves the path before rendering; a component shadow sets it to its margin. */
    juce::Point<int> pathOffset;

private:
    void renderLayers (const juce::Path& path, juce::Rectangle<int> area);
    static void renderLayer (juce::Graphics& cache, const ZRTStackShadow& layer, const juce::Path& path);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTNewShadows)
};
