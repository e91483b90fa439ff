// Floating panels: the dimming layer, the card with its shadow and backplate, and the one bus
// message that hides them all.
#include "core/ZRTMessageManagerInterface.h"
#include "definitions/ZRTInterfaceColors.h"
#include "editor/ZRTFloatingPanelBase.h"
#include "editor/ZRTMainView.h"
#include "support/CoreServicesHarness.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace pellix::test
{
namespace
{
using namespace ZRTInterfaceDefines::Colors;

// Renders floating panels offscreen and probes their pixels. A panel without a card must paint
// only a uniform dimming layer. A panel that reports card bounds must also get a shaded backplate
// and a drop shadow, at both 1x and 2x scale. PlainPanel paints through the base class with both
// flags false, and CardPanel only adds fixed card bounds, so the first two tests differ solely in
// getCardBounds. A third test checks that the main view's hideAllFloatingPanels hides overlays
// whatever their prior visibility, and that an unrelated bus message leaves a shown panel alone.
struct PlainPanel : ZRTFloatingPanelBase
{
    using ZRTFloatingPanelBase::ZRTFloatingPanelBase;
    void paint (juce::Graphics& g) override { paintFloatingPanelBase (g, false, false); }
};

struct CardPanel : PlainPanel
{
    using PlainPanel::PlainPanel;
    juce::Rectangle<int> getCardBounds() const override { return { 100, 80, 300, 200 }; }
};

// The expected dimming colour is MONO_900 at alpha 0x80, about half opacity; probes compare
// against it within a small tolerance.
const auto kDimmed = MONO_900.withAlpha ((juce::uint8) 0x80);
} // namespace

TEST (FloatingPanel, WithoutACardOnlyTheDimmingLayerIsPaintedAndNoShadowIsRendered)
{
    CoreServicesHarness services;
    PlainPanel panel (&services);
    panel.setBounds (0, 0, 746, 431);

    const auto image = renderComponent (panel);

    // Two corners and the centre of the 746x431 panel; all must show the dimming colour because
    // nothing overrides the default card bounds.
    for (const auto& point : { juce::Point<int> (5, 5), juce::Point<int> (373, 215), juce::Point<int> (740, 425) })
        EXPECT_TRUE (pixelNear (image, point.x, point.y, kDimmed, 3)) << point.toString();
    // With no card there is nothing to shade, so the shadow cache stays unrendered and its image
    // invalid.
    EXPECT_FALSE (panel.getCardShadows().isRendered);
    EXPECT_FALSE (panel.getCardShadows().cachedImage.isValid());
    EXPECT_EQ (panel.getCardCornerSize(), 8.0f);
}

TEST (FloatingPanel, ACardGetsItsShadowAndItsShadedBackplateAtEveryScale)
{
    CoreServicesHarness services;
    CardPanel panel (&services);
    panel.setBounds (0, 0, 746, 431);
    EXPECT_EQ (panel.getCardPath().getBounds(), juce::Rectangle<float> (100, 80, 300, 200));

    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto image = renderComponent (panel, scale);
        saveSnapshotIfRequested (image, "floating-panel-card-" + juce::String (scale));
        // Maps a logical coordinate onto the rendered image's pixel grid; at scale 2, the point
        // (250, 283) becomes pixel (500, 566).
        const auto at = [scale] (float x, float y) { return juce::Point<int> ((int) (x * scale), (int) (y * scale)); };
        const auto probe = [&] (juce::Point<int> p, juce::Colour c, int tolerance) { return pixelNear (image, p.x, p.y, c, tolerance); };

        // Away from the card: the dimming layer alone.
        EXPECT_TRUE (probe (at (20, 20), kDimmed, 3)) << scale;
        // Inside the card, the backplate shades from MONO_500 at the top to MONO_700 at the bottom.
        EXPECT_TRUE (probe (at (250, 82), MONO_500, 6)) << scale;
        // y = 277 is 3 units above the card's bottom edge at 280 (80 + 200), close enough to show
        // the gradient's end colour.
        EXPECT_TRUE (probe (at (250, 277), MONO_700, 6)) << scale;
        // Just below the card, its shadow darkens the dimming layer.
        const auto below = image.getPixelAt (at (250, 283).x, at (250, 283).y);
        // The shadow adds opacity on top of the half-transparent dimming layer, so the pixel's
        // alpha must exceed 0x80.
        EXPECT_GT (below.getAlpha(), kDimmed.getAlpha()) << scale;
    }
    // Set by the renders in the loop; the cache keeps the mode it was built with.
    EXPECT_TRUE (panel.getCardShadows().isRendered);
    EXPECT_EQ (panel.getCardShadows().mode, ZRTFloatingPanelBase::CARD_SHADOW_MODE);
}

TEST (FloatingPanel, HideAllFloatingPanelsHidesEveryPanelAndShowsNone)
{
    CoreServicesHarness services;
    PlainPanel shown (&services), hidden (&services);
    shown.setVisible (true);
    hidden.setVisible (false);
    ZRTMainView view (&services);
    view.addOverlay (shown);
    view.addOverlay (hidden);

    // Hides both overlays, including the one that was already hidden.
    view.hideAllFloatingPanels();

    EXPECT_FALSE (shown.isVisible());
    EXPECT_FALSE (hidden.isVisible());

    // Other messages leave them alone.
    shown.setVisible (true);
    // Only the hide message affects panels; any other name posted on the bus is ignored.
    services.getMessageManager().postMessage ("SOMETHING_ELSE");
    EXPECT_TRUE (shown.isVisible());
}
} // namespace pellix::test
