#pragma once

#include "ui/foundation/ZRTComponent.h"
#include "ui/foundation/ZRTScaledImage.h"

/** The effect panel's background artwork (the product's backplate, embedded at twice the design
    size), clipped to the panel's rounded corners. The image is rescaled only when the panel's
    size or the screen's pixel scale changes. Message thread only. */
class ZRTEffectPanelBackplate : public ZRTComponent
{
public:
    explicit ZRTEffectPanelBackplate (ZRTProcessorInterface* processorInterface);

    const ZRTScaledImage& getScaledImage() const noexcept { return mImage; }

    /** Starts decoding the artwork in the background, for the first panel of the process to
        find it ready. A processor calls it when it is made, long before the user opens the
        editor. Returns at once; message thread. */
    static void preloadArtwork();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    ZRTScaledImage mImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTEffectPanelBackplate)
};
