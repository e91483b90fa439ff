/*
 * Renders the shadow layers of one preset for an outline into one cached ARGB image, then draws
 * that image until `isRendered` is cleared. `setShadowMode` swaps the layer list and invalidates
 * the cache. `renderForPath` renders only when the cache is invalid, then draws it. `renderLayers`
 * reuses or reallocates the cache and hands each layer, in array order, to `renderLayer`.
 * `renderLayer` draws the path into a single-channel mask, blurs it, and paints the mask in the
 * layer's colour.
 */
#include "ui/foundation/ZRTNewShadows.h"

#include "ui/foundation/ZRTStackBlur.h"

void ZRTNewShadows::setShadowMode (ZRTNewShadowsMode newMode)
{
    // Setting the same mode again keeps the current layers and a valid cache.
    if (newMode == mode)
        return;

    shadows.clear();
    // Frees the old array's storage before the preset's layers are copied in.
    shadows.minimiseStorageOverheads();
    shadows.addArray (ZRTNewShadowsModes::getPresetLayers (newMode));
    mode = newMode;
    isRendered = false;
}

void ZRTNewShadows::renderForPath (juce::Graphics& g, juce::Rectangle<int> area, juce::Path path)
{
    // A zero-size image cannot be created or drawn; the cache stays invalid, so the first call
    // with a real area renders.
    if (area.getWidth() > 0 && area.getHeight() > 0)
    {
        // A changed area size alone does not trigger a render here. While `isRendered` stays true,
        // `drawImage` stretches the old image into the new area.
        if (! isRendered)
            renderLayers (path, area);

        // Nothing is drawn when the area lies wholly outside the current clip.
        if (cachedImage.isValid() && g.clipRegionIntersects (area))
            g.drawImage (cachedImage, area.toFloat());
    }

    // The path is stored even when the area is empty and nothing was drawn.
    lastPath = std::move (path);
}

void ZRTNewShadows::renderLayers (const juce::Path& path, juce::Rectangle<int> area)
{
    // An image of the same size is cleared to transparent rather than reallocated.
    if (cachedImage.isValid() && cachedImage.getWidth() == area.getWidth() && cachedImage.getHeight() == area.getHeight())
        cachedImage.clear (cachedImage.getBounds());
    else
        cachedImage = juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);

    {
        juce::Graphics cache (cachedImage);
        // Moves a copy so the caller's path stays untouched. The moved copy is also the clip for
        // inner layers.
        auto movedPath = path;
        movedPath.applyTransform (juce::AffineTransform::translation (pathOffset.toFloat()));

        for (const auto& layer : shadows)
            renderLayer (cache, layer, movedPath);
    }

    isRendered = true;
}

void ZRTNewShadows::renderLayer (juce::Graphics& cache, const ZRTStackShadow& layer, const juce::Path& path)
{
    // Integer bounds of the moved path. For example, float bounds x 2.5 to 12.5 give an integer
    // box starting at x 2 with width 11.
    const auto pathArea = path.getBounds().getSmallestIntegerContainer();
    const auto border = layer.radius + 1;
    // The area is grown by radius + 1 so the blur has room to fade out. Example: path box
    // (0,0,100,40), offset (0,4), radius 8 gives (-9,-5,118,58), before clipping to the image
    // bounds grown by the same border.
    const auto layerArea = (pathArea + layer.offset).expanded (border)
                               .getIntersection (cache.getClipBounds().expanded (border));

    // Layer areas under 3 pixels wide or high are skipped.
    if (layerArea.getWidth() < 3 || layerArea.getHeight() < 3)
        return;

    juce::Image mask (juce::Image::SingleChannel, layerArea.getWidth(), layerArea.getHeight(), true);
    {
        juce::Graphics maskGraphics (mask);
        maskGraphics.setColour (juce::Colours::white);

        // Maps path coordinates to mask coordinates: shift by the layer's offset, then subtract
        // the mask's origin.
        auto transform = juce::AffineTransform::translation ((float) (layer.offset.x - layerArea.getX()),
                                                             (float) (layer.offset.y - layerArea.getY()));
        if (layer.spread != 0 && pathArea.getWidth() > 0 && pathArea.getHeight() > 0)
        {
            // Grow or shrink about the shape's centre, so the shadow stays centred on it.
            // A shrinkage past the shape's own size leaves nothing to draw.
            const auto sign = layer.inner ? -1.0f : 1.0f;
            // Example: a path 100 wide with spread 4 gives a scale of 1.04 for an outer layer and
            // 0.96 for an inner one.
            const auto scaleX = 1.0f + sign * (float) layer.spread / (float) pathArea.getWidth();
            const auto scaleY = 1.0f + sign * (float) layer.spread / (float) pathArea.getHeight();
            if (scaleX <= 0.0f || scaleY <= 0.0f)
                return;
            // The centre is mapped into mask space first, so scaling does not move the shape.
            const auto centre = pathArea.toFloat().getCentre().transformedBy (transform);
            transform = transform.scaled (scaleX, scaleY, centre.x, centre.y);
        }

        // An inner layer strokes the outline with width max(1, 2·spread+1), for example 1 pixel at
        // spread 0. After blurring, the later clip keeps only the part inside the shape.
        if (layer.inner)
            maskGraphics.strokePath (path, juce::PathStrokeType ((float) juce::jmax (1, 2 * layer.spread + 1), juce::PathStrokeType::mitered,
                                                                 juce::PathStrokeType::butt),
                                     transform);
        else
            maskGraphics.fillPath (path, transform);
    }

    // A negative radius is clamped to 0.
    ZRTStackBlur::applyStackBlurBW (mask, (unsigned int) juce::jmax (0, layer.radius));

    // `drawImageAt` with its last argument true fills the mask's alpha with this colour.
    cache.setColour (layer.colour);
    if (layer.inner)
    {
        // Restores the clip once the inner layer is drawn, so later layers are not clipped to the
        // path.
        juce::Graphics::ScopedSaveState state (cache);
        cache.reduceClipRegion (path);
        cache.drawImageAt (mask, layerArea.getX(), layerArea.getY(), true);
    }
    else
    {
        cache.drawImageAt (mask, layerArea.getX(), layerArea.getY(), true);
    }
}
