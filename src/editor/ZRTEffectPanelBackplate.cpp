/*
 * Draws the panel's embedded background artwork through a ZRTScaledImage, which is rescaled only
 * when the panel's bounds or the context's physical pixel scale change. resized records the new
 * bounds, and rescales only an image that already exists. paint makes the first image, or a new
 * one when the scale has changed. A repaint that stays clear of the four rounded corners copies an
 * opaque RGB copy of the scaled image, cut to the clip. A repaint that reaches a corner draws the
 * scaled image itself inside a rounded-rectangle clip of the same radius.
 */
#include "editor/ZRTEffectPanelBackplate.h"

#include "BinaryData.h"

ZRTEffectPanelBackplate::ZRTEffectPanelBackplate (ZRTProcessorInterface* processorInterface)
    : ZRTComponent (processorInterface)
{
    // Clicks pass through the backplate to whatever lies behind it, for itself and for any
    // children.
    setInterceptsMouseClicks (false, false);
    mImage.imageData = BinaryData::Pellix_Backplate_png;
    mImage.imageDataSize = BinaryData::Pellix_Backplate_pngSize;
    // Scale 1 is only a starting value: paint compares it with the context's physical scale and
    // remakes the image when the two differ.
    mImage.scale = 1.0f;
}

void ZRTEffectPanelBackplate::preloadArtwork()
{
    ZRTScaledImage::preloadDecodedImage (BinaryData::Pellix_Backplate_png, BinaryData::Pellix_Backplate_pngSize);
}

void ZRTEffectPanelBackplate::resized()
{
    const auto area = getLocalBounds().toFloat();

    // Unchanged bounds keep the image already scaled, so repeated layouts cost nothing.
    if (mImage.bounds == area)
        return;

    mImage.bounds = area;

    // Only an image that exists is rescaled here; before the first paint there is none, and paint
    // makes it at the right scale.
    if (mImage.image.isValid())
        mImage._updateImage();
}

namespace
{
constexpr float cornerRadius = 8.0f;
} // namespace

bool ZRTEffectPanelBackplate::touchesACorner (juce::Rectangle<int> area) const noexcept
{
    // One pixel more than the radius: the corner's soft edge.
    const auto size = (int) cornerRadius + 1;
    const auto b = getLocalBounds();
    // Each corner square is 9 x 9 pixels; a 746 x 431 panel has them at (0,0), (737,0), (0,422)
    // and (737,422).
    const juce::Rectangle<int> corners[] = { { b.getX(), b.getY(), size, size },
                                             { b.getRight() - size, b.getY(), size, size },
                                             { b.getX(), b.getBottom() - size, size, size },
                                             { b.getRight() - size, b.getBottom() - size, size, size } };
    for (const auto& corner : corners)
        if (corner.intersects (area))
            return true;

    return false;
}

void ZRTEffectPanelBackplate::paint (juce::Graphics& g)
{
    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // A missing image, or one made for another scale (for example after the window moves to a 2x
    // screen), is remade at the context's scale.
    if (! mImage.image.isValid() || ! juce::approximatelyEqual (physicalScale, mImage.scale))
    {
        mImage.scale = physicalScale;
        mImage._updateImage();
    }

    // Nothing is drawn if the image could not be made.
    if (! mImage.image.isValid())
        return;

    if (! touchesACorner (g.getClipBounds()))
    {
        // The opaque copy is remade only when the scaled image no longer shares its pixel data
        // with the image the copy was made from.
        if (mOpaqueImageSource.getPixelData() != mImage.image.getPixelData())
        {
            mOpaqueImageSource = mImage.image;
            mOpaqueImage = mImage.image.convertedToFormat (juce::Image::RGB);
        }

        // Only the part under the clip: the renderer clips the whole image area it is given
        // against every dirty area of the window, and the panel is the size of the window.
        const auto clip = g.getClipBounds().getIntersection (getLocalBounds());
        // Whole device pixels per panel pixel, by integer division: a 1492-pixel-wide image on a
        // 746-wide panel gives 2. The jmax keeps a zero-width panel from dividing by zero.
        const auto pixelScale = mOpaqueImage.getWidth() / juce::jmax (1, getWidth());
        // The source rectangle can be the clip times the scale only when the image is exactly that
        // multiple of the panel's size and the image bounds cover the whole panel. Otherwise the
        // whole image is drawn into its bounds.
        const auto wholePixels = pixelScale >= 1 && mOpaqueImage.getWidth() == getWidth() * pixelScale
                                 && mOpaqueImage.getHeight() == getHeight() * pixelScale && mImage.bounds == getLocalBounds().toFloat();

        // At scale 2, a clip of (10, 400, 30, 20) reads the source rectangle (20, 800, 60, 40).
        if (wholePixels && ! clip.isEmpty())
            g.drawImage (mOpaqueImage, clip.getX(), clip.getY(), clip.getWidth(), clip.getHeight(), clip.getX() * pixelScale,
                         clip.getY() * pixelScale, clip.getWidth() * pixelScale, clip.getHeight() * pixelScale);
        else if (! clip.isEmpty())
            g.drawImage (mOpaqueImage, mImage.bounds);
        return;
    }

    // A repaint that touches a corner keeps the artwork inside the same 8-pixel rounded outline
    // the corner test uses, and draws the scaled image with its alpha.
    juce::Path outline;
    outline.addRoundedRectangle (getLocalBounds().toFloat(), cornerRadius);

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (outline);
    g.drawImage (mImage.image, mImage.bounds);
}
