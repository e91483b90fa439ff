#include "editor/ZRTEffectPanelBackplate.h"

#include "BinaryData.h"

ZRTEffectPanelBackplate::ZRTEffectPanelBackplate (ZRTProcessorInterface* processorInterface)
    : ZRTComponent (processorInterface)
{
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
    mImage.imageData = BinaryData::Pellix_Backplate_png;
    mImage.imageDataSize = BinaryData::Pellix_Backplate_pngSize;
    mImage.scale = 1.0f;
}

void ZRTEffectPanelBackplate::preloadArtwork()
{
    ZRTScaledImage::preloadDecodedImage (BinaryData::Pellix_Backplate_png, BinaryData::Pellix_Backplate_pngSize);
}

void ZRTEffectPanelBackplate::resized()
{
    const auto area = getLocalBounds().toFloat();

    if (mImage.bounds == area)
        return;

    mImage.bounds = area;

    if (mImage.image.isValid())
        mImage._updateImage();
}

void ZRTEffectPanelBackplate::paint (juce::Graphics& g)
{
    juce::Path outline;
    outline.addRoundedRectangle (getLocalBounds().toFloat(), 8.0f);

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (outline);

    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (! mImage.image.isValid() || ! juce::approximatelyEqual (physicalScale, mImage.scale))
    {
        mImage.scale = physicalScale;
        mImage._updateImage();
    }

    if (mImage.image.isValid())
        g.drawImage (mImage.image, mImage.bounds);
}
