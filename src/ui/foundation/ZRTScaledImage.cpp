#include "ui/foundation/ZRTScaledImage.h"

#include <cmath>

void ZRTScaledImage::_updateImage()
{
    if (imageData == nullptr || bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;

    const auto targetWidth = std::isfinite (scale) ? juce::roundToInt (bounds.getWidth() * scale) : 0;
    const auto targetHeight = std::isfinite (scale) ? juce::roundToInt (bounds.getHeight() * scale) : 0;

    if (targetWidth <= 0 || targetHeight <= 0)
    {
        image = {};
        return;
    }

    const auto decoded = juce::ImageCache::getFromMemory (imageData, imageDataSize);
    image = decoded.isValid() ? decoded.rescaled (targetWidth, targetHeight, juce::Graphics::highResamplingQuality)
                              : juce::Image();
}
