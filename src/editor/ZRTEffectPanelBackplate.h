#pragma once

#include "ui/foundation/ZRTComponent.h"
#include "ui/foundation/ZRTScaledImage.h"

/** The effect panel's background artwork (the product's backplate, embedded at twice the design
    size), clipped to the panel's rounded corners. The image is rescaled only when the panel's
    size or the screen's pixel scale changes.

    The live displays above it repaint small areas every frame, so the panel is drawn straight
    from the scaled image rather than from a cached copy of itself; away from the corners, where
    the artwork is opaque, from an opaque copy, which the renderer copies instead of blending.
    Message thread only. */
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

    /** Whether an area (in this panel's coordinates) reaches into a rounded corner. */
    bool touchesACorner (juce::Rectangle<int> area) const noexcept;

private:
    ZRTScaledImage mImage;
    juce::Image mOpaqueImage;
    juce::Image mOpaqueImageSource; // the scaled image the opaque copy was made from

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTEffectPanelBackplate)
};
