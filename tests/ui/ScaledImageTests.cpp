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
