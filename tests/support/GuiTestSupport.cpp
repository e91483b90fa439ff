/*
 * Helpers for GUI tests. Components or bare drawings are painted into software ARGB images, and
 * single pixels are checked against an expected colour with a per-channel tolerance, giving a
 * gtest message that names the pixel and both colours. Images are written out as PNG when an
 * environment variable names a folder. Mouse events are built and handed straight to a component's
 * handlers without a peer.
 */
#include "support/GuiTestSupport.h"

#include <algorithm>
#include <cstdlib>

namespace pellix::test
{
namespace
{
juce::String describe (juce::Colour c)
{
    return "ARGB " + c.toDisplayString (true);
}

// Channels are cast to int before subtracting so the difference cannot wrap; (255, 10, 20, 30)
// against (255, 12, 20, 25) gives 5.
int largestDifference (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs ((int) a.getAlpha() - (int) b.getAlpha()),
                       std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()) });
}

::testing::AssertionResult compare (const juce::Image& image, int x, int y, juce::Colour actual,
                                    juce::Colour expected, int tolerance)
{
    const auto difference = largestDifference (actual, expected);
    // The tolerance is inclusive: a difference equal to it passes.
    if (difference <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") of a " << image.getWidth() << " x " << image.getHeight()
           << " image is " << describe (actual) << ", expected " << describe (expected) << " within "
           << tolerance << " (largest channel difference " << difference << ")";
}
} // namespace

juce::Image renderComponent (juce::Component& component, float scale)
{
    // Size is rounded to whole pixels, so a 100 x 40 component at scale 1.25 gives a 125 x 50
    // image.
    const auto width = juce::roundToInt ((float) component.getWidth() * scale);
    const auto height = juce::roundToInt ((float) component.getHeight() * scale);
    if (width <= 0 || height <= 0)
        return juce::Image (juce::Image::ARGB, 1, 1, true, juce::SoftwareImageType());

    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // The scale transform lets the component paint in its own coordinates while filling the larger
    // image.
    g.addTransform (juce::AffineTransform::scale (scale));
    // The true argument paints at full opacity whatever alpha the component has set; its children
    // are painted as well.
    component.paintEntireComponent (g, true);
    return image;
}

juce::Image renderDrawing (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                           juce::Colour background)
{
    // Sizes below 1 are clamped to 1 so the image is always valid.
    juce::Image image (juce::Image::ARGB, std::max (1, width), std::max (1, height), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    // The image starts cleared, so a transparent background needs no fill.
    if (! background.isTransparent())
        g.fillAll (background);
    paint (g);
    return image;
}

::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    // An invalid image or an out-of-range probe fails with a message instead of reading outside
    // the pixel data.
    if (! image.isValid() || x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight())
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") lies outside the "
                                             << image.getWidth() << " x " << image.getHeight() << " image";
    return compare (image, x, y, image.getPixelAt (x, y), expected, tolerance);
}

::testing::AssertionResult pixelNearOver (const juce::Image& image, int x, int y, juce::Colour expected,
                                          juce::Colour background, int tolerance)
{
    if (! image.isValid() || x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight())
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") lies outside the "
                                             << image.getWidth() << " x " << image.getHeight() << " image";
    // Both colours are composited over the background and forced opaque, so colours with different
    // alphas but the same visible result match. For example, white at alpha 128 over black comes
    // out near grey 128 either way.
    const auto actual = background.overlaidWith (image.getPixelAt (x, y)).withAlpha ((juce::uint8) 255);
    return compare (image, x, y, actual, background.overlaidWith (expected).withAlpha ((juce::uint8) 255),
                    tolerance);
}

// Stops at the first pixel with any alpha; an image with no pixels counts as transparent.
bool isFullyTransparent (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

void saveSnapshotIfRequested (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("PELLIX_TEST_SNAPSHOT_DIR", {});
    if (folder.isEmpty() || ! image.isValid())
        return;
    juce::File directory (folder);
    directory.createDirectory();
    auto file = directory.getChildFile (juce::File::createLegalFileName (name) + ".png");
    // FileOutputStream appends to an existing file, so any old snapshot of the same name is
    // deleted first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, stream);
}

juce::MouseEvent MouseEvents::make (juce::Component& target, juce::Point<float> position,
                                    juce::ModifierKeys modifiers, int numberOfClicks,
                                    juce::Point<float> mouseDownPosition, bool wasDragged)
{
    const auto now = juce::Time::getCurrentTime();
    // The target is both the event and the original component, and the event and mouse-down times
    // are the same instant. The mouse-down position is `position` itself unless wasDragged is set,
    // when mouseDownPosition is used.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now,
                             wasDragged ? mouseDownPosition : position, now, numberOfClicks, wasDragged);
}

juce::MouseEvent MouseEvents::leftDown (juce::Component& target, juce::Point<float> position, juce::ModifierKeys extra)
{
    // The caller's extra modifiers are kept and the left button flag is added to them.
    return make (target, position, extra.withFlags (juce::ModifierKeys::leftButtonModifier));
}

juce::MouseEvent MouseEvents::rightDown (juce::Component& target, juce::Point<float> position)
{
    return make (target, position, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
}

void MouseEvents::drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to, int steps,
                        juce::ModifierKeys extra)
{
    const auto held = extra.withFlags (juce::ModifierKeys::leftButtonModifier);
    target.mouseDown (make (target, from, held));
    // At least one drag step is sent. With from (0, 0), to (10, 0) and 4 steps, the drags land at
    // x = 2.5, 5, 7.5 and 10, so the last one is at `to`.
    steps = std::max (1, steps);
    for (int i = 1; i <= steps; ++i)
    {
        const auto p = from + (to - from) * ((float) i / (float) steps);
        target.mouseDrag (make (target, p, held, 1, from, true));
    }
    // The release carries wasDragged and the press position, as after a real drag.
    target.mouseUp (make (target, to, held, 1, from, true));
}

void MouseEvents::click (juce::Component& target, juce::Point<float> position, juce::ModifierKeys extra)
{
    const auto held = extra.withFlags (juce::ModifierKeys::leftButtonModifier);
    target.mouseDown (make (target, position, held));
    target.mouseUp (make (target, position, held));
}

void MouseEvents::doubleClick (juce::Component& target, juce::Point<float> position, juce::ModifierKeys extra)
{
    const auto held = extra.withFlags (juce::ModifierKeys::leftButtonModifier);
    // All three events carry two clicks, so handlers that read the click count see a double click.
    target.mouseDown (make (target, position, held, 2));
    target.mouseUp (make (target, position, held, 2));
    target.mouseDoubleClick (make (target, position, held, 2));
}
} // namespace pellix::test
