// The shadow presets and the renderer: layers, pixels of inner and outer shadows, the cache.
#include "support/GuiTestSupport.h"

#include "ui/foundation/ZRTNewShadows.h"

namespace pellix::test
{
namespace
{
int alphaAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha();
}

juce::Path rectanglePath (float x, float y, float w, float h)
{
    juce::Path path;
    path.addRectangle (x, y, w, h);
    return path;
}

/** Renders `mode` for a rectangle into an image of the area's size. */
juce::Image renderPreset (ZRTNewShadowsMode mode, juce::Rectangle<int> area, juce::Rectangle<float> shape)
{
    ZRTNewShadows shadows;
    shadows.setShadowMode (mode);
    return renderDrawing (area.getWidth(), area.getHeight(), [&] (juce::Graphics& g) {
        shadows.renderForPath (g, area, rectanglePath (shape.getX(), shape.getY(), shape.getWidth(), shape.getHeight()));
    });
}
} // namespace

TEST (ShadowPresets, TableRowsAsDesigned)
{
    struct Row { ZRTNewShadowsMode mode; int layer; juce::uint32 argb; int x, y, radius; bool inner; };
    const Row rows[] = {
        { 0, 0, 0x40606170, 3, 3, 6, false },  { 0, 1, 0xFFFFFFFF, -3, -3, 4, false },
        { 2, 0, 0x52606170, 0, 1, 4, true },   { 8, 0, 0x29606170, 0, 20, 32, false },
        { 10, 0, 0xCC434B55, -4, -4, 11, false }, { 10, 1, 0x40060809, 4, 5, 11, false },
        { 11, 1, 0x0AFFFFFF, -8, -6, 24, false }, { 14, 0, 0xFF535B69, -8, -6, 24, false },
        { 17, 0, 0x52000000, 0, 1, 1, true },  { 24, 1, 0x29000000, 0, -2, 4, false },
        { 25, 0, 0x33000000, 1, 0, 4, false }, { 26, 0, 0x52000000, 0, -2, 2, true },
        { 26, 1, 0x52000000, 0, 2, 2, true },  { 30, 1, 0x5C090A0C, 2, 2, 5, false },
        { 31, 0, 0xA1000000, 0, 1, 2, false },
    };
    for (const auto& row : rows)
    {
        const auto layers = ZRTNewShadowsModes::getPresetLayers (row.mode);
        ASSERT_LT (row.layer, layers.size()) << "mode " << row.mode;
        const ZRTStackShadow expected { juce::Colour (row.argb), { row.x, row.y }, row.radius, 0, row.inner };
        EXPECT_EQ (layers[row.layer], expected) << "mode " << row.mode << " layer " << row.layer;
    }

    // Shape of the whole table: one layer for 2, 16, 17, 25 and 31, two otherwise; inner only in
    // 2, 16, 17 and 26; no preset spreads.
    const juce::Array<int> singleLayer { 2, 16, 17, 25, 31 }, innerPresets { 2, 16, 17, 26 };
    for (ZRTNewShadowsMode mode = 0; mode < ZRTNewShadowsModes::numPresets; ++mode)
    {
        const auto layers = ZRTNewShadowsModes::getPresetLayers (mode);
        EXPECT_EQ (layers.size(), singleLayer.contains (mode) ? 1 : 2) << "mode " << mode;
        for (const auto& layer : layers)
        {
            EXPECT_EQ (layer.inner, innerPresets.contains (mode)) << "mode " << mode;
            EXPECT_EQ (layer.spread, 0) << "mode " << mode;
            EXPECT_GT (layer.radius, 0) << "mode " << mode;
        }
    }

    for (const auto outside : { ZRTNewShadowsModes::none, -1, 33, 1000, std::numeric_limits<int>::min() })
        EXPECT_TRUE (ZRTNewShadowsModes::getPresetLayers (outside).isEmpty()) << outside;
}

TEST (ShadowRenderer, SetShadowModeReplacesLayersOnlyForANewMode)
{
    ZRTNewShadows shadows;
    EXPECT_EQ (shadows.mode, ZRTNewShadowsModes::none);
    EXPECT_TRUE (shadows.shadows.isEmpty());

    shadows.setShadowMode (10);
    EXPECT_EQ (shadows.shadows, ZRTNewShadowsModes::getPresetLayers (10));

    const juce::Rectangle<int> area (0, 0, 60, 40);
    auto image = renderDrawing (60, 40, [&] (juce::Graphics& g) { shadows.renderForPath (g, area, rectanglePath (20, 10, 20, 20)); });
    ASSERT_TRUE (shadows.isRendered);
    const auto* cachedPixels = shadows.cachedImage.getPixelData();

    // The same preset keeps the cache: the next draw is the very same image.
    shadows.setShadowMode (10);
    EXPECT_TRUE (shadows.isRendered);
    renderDrawing (60, 40, [&] (juce::Graphics& g) { shadows.renderForPath (g, area, rectanglePath (0, 0, 5, 5)); });
    EXPECT_EQ (shadows.cachedImage.getPixelData(), cachedPixels);

    // A new preset renders again at the next call; the image of the same size is reused.
    shadows.setShadowMode (31);
    EXPECT_FALSE (shadows.isRendered);
    EXPECT_EQ (shadows.shadows, ZRTNewShadowsModes::getPresetLayers (31));
    const auto rerendered = renderDrawing (60, 40, [&] (juce::Graphics& g) { shadows.renderForPath (g, area, rectanglePath (20, 10, 20, 20)); });
    EXPECT_TRUE (shadows.isRendered);
    EXPECT_EQ (shadows.cachedImage.getPixelData(), cachedPixels);
    EXPECT_TRUE (pixelNear (rerendered, 30, 20, juce::Colour (0xA1000000), 1));

    shadows.setShadowMode (ZRTNewShadowsModes::none);
    EXPECT_TRUE (shadows.shadows.isEmpty());
}

TEST (ShadowRenderer, InnerPresetDarkensOnlyInsideAlongTheOffsetEdge)
{
    // Preset 16: one inner layer, black at 0x52, offset (0, 1), radius 4.
    const auto image = renderPreset (16, { 0, 0, 100, 80 }, { 20, 20, 60, 40 });
    saveSnapshotIfRequested (image, "shadow-preset-16");

    for (const auto outside : { juce::Point<int> (10, 10), juce::Point<int> (50, 19), juce::Point<int> (50, 60),
                                juce::Point<int> (19, 40), juce::Point<int> (80, 40), juce::Point<int> (95, 75) })
        EXPECT_EQ (alphaAt (image, outside.x, outside.y), 0) << outside.toString();

    // Inside, the shadow hangs from the top edge (the stroke moved down by one) and fades away.
    EXPECT_GT (alphaAt (image, 50, 20), alphaAt (image, 50, 23));
    EXPECT_GT (alphaAt (image, 50, 23), 0);
    EXPECT_EQ (alphaAt (image, 50, 40), 0);
    EXPECT_GT (alphaAt (image, 50, 20), alphaAt (image, 50, 59)); // bottom edge moved out of the shape
    EXPECT_EQ (alphaAt (image, 22, 40), alphaAt (image, 77, 40));  // sides alike
    EXPECT_LE (alphaAt (image, 50, 20), 0x52);
    EXPECT_EQ (image.getPixelAt (50, 20).getRed(), 0);
}

TEST (ShadowRenderer, OuterPresetTintsInsideAndAroundTheShape)
{
    // Preset 31: one outer layer, black at 0xA1, offset (0, 1), radius 2.
    const auto image = renderPreset (31, { 0, 0, 100, 80 }, { 20, 20, 60, 40 });
    saveSnapshotIfRequested (image, "shadow-preset-31");

    EXPECT_TRUE (pixelNear (image, 50, 40, juce::Colour (0xA1000000), 1)); // inside, under the owner's paint
    EXPECT_GT (alphaAt (image, 50, 61), 0);                                 // below: the offset side
    EXPECT_GT (alphaAt (image, 50, 61), alphaAt (image, 50, 18));
    EXPECT_EQ (alphaAt (image, 50, 65), 0);                                 // past offset + radius
    EXPECT_EQ (alphaAt (image, 10, 10), 0);
    EXPECT_EQ (alphaAt (image, 16, 40), 0);

    // Preset 0: a grey layer below right, then an opaque white one above left drawn over it.
    const auto twoLayers = renderPreset (0, { 0, 0, 100, 80 }, { 20, 20, 60, 40 });
    EXPECT_TRUE (pixelNear (twoLayers, 50, 40, juce::Colours::white, 1));
    const auto aboveLeft = twoLayers.getPixelAt (15, 15), belowRight = twoLayers.getPixelAt (82, 45);
    EXPECT_GT (aboveLeft.getAlpha(), 0);
    EXPECT_EQ (aboveLeft.withAlpha (1.0f), juce::Colours::white);
    // Only the grey layer reaches here; at its low alpha the stored (premultiplied) colour keeps
    // a few steps of precision.
    EXPECT_GT (belowRight.getAlpha(), 24);
    EXPECT_NEAR (belowRight.getRed(), 0x60, 8);
    EXPECT_NEAR (belowRight.getBlue(), 0x70, 8);
    EXPECT_GT (belowRight.getBlue(), belowRight.getRed());
}

TEST (ShadowRenderer, PathOffsetAndSpreadMoveAndGrowTheShape)
{
    ZRTNewShadows plain, spread;
    for (auto* shadows : { &plain, &spread })
    {
        shadows->pathOffset = { 10, 10 };
        shadows->shadows.add ({ juce::Colours::black, {}, 2, shadows == &spread ? 8 : 0, false });
    }

    const juce::Rectangle<int> area (0, 0, 60, 60);
    const auto draw = [&] (ZRTNewShadows& shadows) {
        return renderDrawing (60, 60, [&] (juce::Graphics& g) { shadows.renderForPath (g, area, rectanglePath (10, 10, 20, 20)); });
    };
    const auto plainImage = draw (plain);
    const auto spreadImage = draw (spread);

    // The rectangle sits at (20, 20) .. (40, 40) after the offset.
    EXPECT_EQ (alphaAt (plainImage, 30, 30), 255);
    EXPECT_EQ (alphaAt (plainImage, 14, 30), 0);
    EXPECT_EQ (alphaAt (plainImage, 30, 14), 0);
    EXPECT_LT (alphaAt (plainImage, 18, 30), 64);
    // Spread 8 on a 20-pixel shape scales it by 1.4 about its centre: 16 .. 44.
    EXPECT_EQ (alphaAt (spreadImage, 18, 30), 255);
    EXPECT_EQ (alphaAt (spreadImage, 30, 41), 255);
    EXPECT_EQ (alphaAt (spreadImage, 10, 30), 0);
}

TEST (ShadowRenderer, CacheIsDrawnStretchedUntilTheOwnerInvalidatesIt)
{
    ZRTNewShadows shadows;
    shadows.setShadowMode (31);
    const auto path = rectanglePath (10, 10, 20, 20);

    renderDrawing (40, 40, [&] (juce::Graphics& g) { shadows.renderForPath (g, { 0, 0, 40, 40 }, path); });
    EXPECT_EQ (shadows.cachedImage.getBounds(), juce::Rectangle<int> (0, 0, 40, 40));

    renderDrawing (80, 40, [&] (juce::Graphics& g) { shadows.renderForPath (g, { 0, 0, 80, 40 }, path); });
    EXPECT_EQ (shadows.cachedImage.getWidth(), 40);
    EXPECT_TRUE (shadows.lastPath == path);

    shadows.isRendered = false;
    const auto image = renderDrawing (80, 40, [&] (juce::Graphics& g) { shadows.renderForPath (g, { 0, 0, 80, 40 }, path); });
    EXPECT_EQ (shadows.cachedImage.getWidth(), 80);
    EXPECT_EQ (alphaAt (image, 60, 20), 0);
}

TEST (ShadowRenderer, EmptyCasesDrawNothingAndNeverMakeAZeroSizeImage)
{
    // No preset: a transparent cache of the area's size.
    ZRTNewShadows none;
    const auto image = renderDrawing (30, 20, [&] (juce::Graphics& g) { none.renderForPath (g, { 0, 0, 30, 20 }, rectanglePath (5, 5, 10, 10)); });
    EXPECT_TRUE (none.isRendered);
    EXPECT_EQ (none.cachedImage.getBounds(), juce::Rectangle<int> (0, 0, 30, 20));
    EXPECT_TRUE (isFullyTransparent (none.cachedImage));
    EXPECT_TRUE (isFullyTransparent (image));

    // An area of zero width or height creates and draws nothing and keeps the cache invalid.
    for (const auto area : { juce::Rectangle<int> (0, 0, 0, 20), juce::Rectangle<int> (0, 0, 20, 0), juce::Rectangle<int> (5, 5, -3, 4) })
    {
        ZRTNewShadows shadows;
        shadows.setShadowMode (10);
        const auto path = rectanglePath (1, 1, 3, 3);
        const auto drawn = renderDrawing (20, 20, [&] (juce::Graphics& g) { shadows.renderForPath (g, area, path); });
        EXPECT_TRUE (shadows.cachedImage.isNull()) << area.toString();
        EXPECT_FALSE (shadows.isRendered) << area.toString();
        EXPECT_TRUE (shadows.lastPath == path);
        EXPECT_TRUE (isFullyTransparent (drawn));
    }

    // A shape far outside the area: every layer is skipped.
    ZRTNewShadows farAway;
    farAway.setShadowMode (14);
    renderDrawing (50, 50, [&] (juce::Graphics& g) { farAway.renderForPath (g, { 0, 0, 50, 50 }, rectanglePath (500, 500, 20, 20)); });
    EXPECT_TRUE (isFullyTransparent (farAway.cachedImage));

    // An empty path renders safely.
    ZRTNewShadows emptyPath;
    emptyPath.setShadowMode (2);
    renderDrawing (20, 20, [&] (juce::Graphics& g) { emptyPath.renderForPath (g, { 0, 0, 20, 20 }, {}); });
    EXPECT_TRUE (isFullyTransparent (emptyPath.cachedImage));
}
} // namespace pellix::test
