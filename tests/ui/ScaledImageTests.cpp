// Pre-scaled images: decoded once through the image cache, rescaled to the rounded on-screen
// size times the display scale, and nothing to draw when that size has no pixel.
#include "support/GuiTestSupport.h"

#include "ui/foundation/ZRTScaledImage.h"

namespace pellix::test
{
namespace
{
/** PNG bytes of a 40 x 20 image, red on the left half and blue on the right. One block for the
    whole run: the image cache keys decoded images by the data's address, as it does for
    embedded resources. */
const juce::MemoryBlock& twoTonePng()
{
    static const juce::MemoryBlock bytes = []
    {
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::red);
            g.fillRect (0, 0, 20, 20);
            g.setColour (juce::Colours::blue);
            g.fillRect (20, 0, 20, 20);
        }
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream (image, stream);
        return stream.getMemoryBlock();
    }();
    return bytes;
}

ZRTScaledImage makeScaledImage (juce::Rectangle<float> bounds, float scale)
{
    ZRTScaledImage scaled;
    scaled.imageData = twoTonePng().getData();
    scaled.imageDataSize = (int) twoTonePng().getSize();
    scaled.bounds = bounds;
    scaled.scale = scale;
    return scaled;
}
} // namespace

TEST (ScaledImage, StartsEmptyAndDoesNothingWithoutData)
{
    ZRTScaledImage scaled;
    EXPECT_EQ (scaled.scale, 1.0f);
    EXPECT_EQ (scaled.imageData, nullptr);
    EXPECT_EQ (scaled.imageDataSize, 0);
    EXPECT_FALSE (scaled.image.isValid());

    scaled.bounds = { 0, 0, 10, 10 };
    scaled._updateImage();
    EXPECT_FALSE (scaled.image.isValid());
}

TEST (ScaledImage, RescalesToTheRoundedSizeTimesTheDisplayScale)
{
    struct Case
    {
        juce::Rectangle<float> bounds;
        float scale;
        int width, height;
    };

    const Case cases[] {
        { { 0, 0, 40, 20 }, 1.0f, 40, 20 },
        { { 5, 5, 10.4f, 5.6f }, 1.5f, 16, 8 },   // 15.6 x 8.4
        { { 0, 0, 746, 431 }, 2.0f, 1492, 862 },
        { { 0, 0, 20, 10 }, 1.3f, 26, 13 },
    };

    for (const auto& c : cases)
    {
        auto scaled = makeScaledImage (c.bounds, c.scale);
        scaled._updateImage();
        ASSERT_TRUE (scaled.image.isValid());
        EXPECT_EQ (scaled.image.getWidth(), c.width);
        EXPECT_EQ (scaled.image.getHeight(), c.height);
        EXPECT_TRUE (pixelNear (scaled.image, 1, c.height / 2, juce::Colours::red, 4));
        EXPECT_TRUE (pixelNear (scaled.image, c.width - 2, c.height / 2, juce::Colours::blue, 4));
    }
}

TEST (ScaledImage, DecodesOnceThroughTheImageCache)
{
    auto scaled = makeScaledImage ({ 0, 0, 20, 10 }, 1.0f);
    scaled._updateImage();

    // The decoded image is held by the cache under the data's address ...
    const auto key = (juce::int64) (juce::pointer_sized_int) twoTonePng().getData();
    const auto cached = juce::ImageCache::getFromHashCode (key);
    ASSERT_TRUE (cached.isValid());
    EXPECT_EQ (cached.getWidth(), 40);

    // ... and a new size or scale only rescales that same decoded image.
    scaled.scale = 3.0f;
    scaled._updateImage();
    EXPECT_EQ (scaled.image.getWidth(), 60);
    EXPECT_EQ (juce::ImageCache::getFromHashCode (key).getPixelData(), cached.getPixelData());
    EXPECT_NE (scaled.image.getPixelData(), cached.getPixelData());
}

TEST (ScaledImage, DecodedImageOutlivesTheImageCacheTimeout)
{
    auto first = makeScaledImage ({ 0, 0, 20, 10 }, 1.0f);
    first._updateImage();
    const auto key = (juce::int64) (juce::pointer_sized_int) twoTonePng().getData();
    const auto* decoded = juce::ImageCache::getFromHashCode (key).getPixelData();
    ASSERT_NE (decoded, nullptr);
    first = {};

    // What the cache's timer does once the timeout has passed: only images nobody else holds go.
    juce::ImageCache::releaseUnusedImages();
    EXPECT_EQ (juce::ImageCache::getFromHashCode (key).getPixelData(), decoded);

    // A scaled image made afterwards (the next editor) rescales that same decoded image.
    auto next = makeScaledImage ({ 0, 0, 40, 20 }, 2.0f);
    next._updateImage();
    EXPECT_EQ (juce::ImageCache::getFromHashCode (key).getPixelData(), decoded);
    EXPECT_TRUE (pixelNear (next.image, 2, 20, juce::Colours::red, 4));
}

TEST (ScaledImage, ScaledImagesOfTheSameBytesAndPixelSizeShareOneRescaledImage)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<float> bounds;
        float scale;
        bool shared;
    };

    const Case cases[] {
        { "same size and scale", { 0, 0, 30, 15 }, 1.0f, true },
        { "other place, same size", { 7, 3, 30, 15 }, 1.0f, true },
        { "half the size at twice the scale", { 0, 0, 15, 7.5f }, 2.0f, true },
        { "other scale", { 0, 0, 30, 15 }, 2.0f, false },
        { "other size", { 0, 0, 31, 15 }, 1.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto open = makeScaledImage ({ 0, 0, 30, 15 }, 1.0f);
        open._updateImage();
        auto next = makeScaledImage (c.bounds, c.scale);
        next._updateImage();
        ASSERT_TRUE (next.image.isValid());
        EXPECT_EQ (next.image.getPixelData() == open.image.getPixelData(), c.shared);
        EXPECT_TRUE (pixelNear (next.image, next.image.getWidth() - 2, next.image.getHeight() / 2, juce::Colours::blue, 4));
    }
}

TEST (ScaledImage, ASizeWithoutPixelsOrUnreadableDataLeavesNoImage)
{
    auto scaled = makeScaledImage ({ 0, 0, 20, 10 }, 1.0f);
    scaled._updateImage();
    ASSERT_TRUE (scaled.image.isValid());

    // Rounds to zero pixels wide: nothing to draw, not a stale image of the old size.
    scaled.bounds = { 0, 0, 0.4f, 10 };
    scaled._updateImage();
    EXPECT_FALSE (scaled.image.isValid());

    scaled.bounds = { 0, 0, 20, 10 };
    scaled.scale = 0.0f;
    scaled._updateImage();
    EXPECT_FALSE (scaled.image.isValid());

    // An empty area changes nothing.
    scaled.scale = 1.0f;
    scaled._updateImage();
    ASSERT_TRUE (scaled.image.isValid());
    scaled.bounds = { 0, 0, 0, 10 };
    scaled._updateImage();
    EXPECT_TRUE (scaled.image.isValid());

    static const char garbage[] = "not an image at all";
    ZRTScaledImage unreadable;
    unreadable.imageData = garbage;
    unreadable.imageDataSize = (int) sizeof (garbage);
    unreadable.bounds = { 0, 0, 10, 10 };
    unreadable._updateImage();
    EXPECT_FALSE (unreadable.image.isValid());
}
} // namespace pellix::test
