/*
 * Paints a left-bar navigation button in one of two looks that togglePlainLook switches between.
 * paint reattaches the owner's shadow and then, in the panel look only, clips, fills and lines the
 * panel and sets the shadow. Both looks then draw the purple marker while on, followed by the icon
 * and label. The panel look also renders a second shadow under the marker through markerShadows.
 * In the plain look, the marker shadow is skipped and the owner's shadow is switched off.
 */
#include "ui/foundation/styles/ZRTBSOrvane_LeftBarNavButton.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTModuleLookPainting.h"

ZRTBSOrvane_LeftBarNavButton::ZRTBSOrvane_LeftBarNavButton (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    font = ZRTInterfaceDefines::Fonts::INTERTEXT_SM;

    // The panel look draws its marker shadow across the button's edge; a cached image of the
    // button alone would cut it.
    if (owner != nullptr)
        owner->setBufferedToImage (false);

    // The shadow joins the owner's parent now, not in the first paint: a sibling added while
    // the parent paints its children makes it paint the owner twice.
    ZRTModuleLookPainting::attachInactiveShadow (*ownerShadow, owner);
    // plainLook starts false, so this first flip leaves a new button in the plain look with its
    // colours.
    togglePlainLook();
}

void ZRTBSOrvane_LeftBarNavButton::togglePlainLook()
{
    using namespace ZRTInterfaceDefines::Colors;

    // Each call flips the flag; two calls restore the previous look.
    plainLook = ! plainLook;
    colours = plainLook ? ZRTButtonColors { MONO_100, MONO_300, MONO_100, MONO_300 }
                        : ZRTButtonColors { MONO_300, MONO_100, MONO_100, MONO_300 };

    if (owner != nullptr)
        owner->repaint();
}

void ZRTBSOrvane_LeftBarNavButton::paint (juce::Graphics& g, bool highlighted, bool)
{
    using namespace ZRTInterfaceDefines::Colors;

    if (owner == nullptr)
        return;

    // Restores the clip region and the fill after paint returns, so reduceClipRegion and the
    // gradient do not leak into later drawing.
    const juce::Graphics::ScopedSaveState savedState (g);
    const auto w = owner->getWidth();
    const auto h = owner->getHeight();
    const auto fw = (float) w;
    const auto fh = (float) h;
    const auto text = owner->getButtonText();
    const auto isOn = owner->getToggleState();

    ownerShadow->attachToComponent (owner);

    if (plainLook)
    {
        ownerShadow->setShadowActive (false, true);
    }
    else
    {
        // A case-insensitive substring test, so any label containing "play" in any case takes the
        // rounded panel.
        const auto hasPlay = text.containsIgnoreCase ("Play");

        if (hasPlay)
        {
            juce::Path panel;
            panel.addRoundedRectangle (0.0f, 0.0f, fw, fh, 8.0f, 8.0f, false, true, false, false);
            ownerShadow->setCustomPath (panel);
            // The gradient, the separator lines and the marker below are all cut to the rounded
            // panel.
            g.reduceClipRegion (panel);
        }

        if (isOn)
        {
            const auto x = (float) owner->getX();
            // A horizontal gradient at half alpha, placed by the owner's x in the parent, from
            // MONO_500 on the left to MONO_700 on the right.
            g.setGradientFill (juce::ColourGradient (MONO_500.withAlpha ((juce::uint8) 0x80), x, 0.0f,
                                                     MONO_700.withAlpha ((juce::uint8) 0x80), x + fw, 0.0f, false));
            g.fillAll();
        }

        g.setColour (MONO_600);
        // The rounded "Play" panel leaves out the top separator.
        if (! hasPlay)
            g.drawLine (0.0f, 0.0f, fw, 0.0f, 1.0f);
        // The line lies on the bottom edge; "Stream" labels get a 2-pixel line instead of 1.
        g.drawLine (0.0f, fh, fw, fh, text.containsIgnoreCase ("Stream") ? 2.0f : 1.0f);

        ownerShadow->setShadowActive (isOn, true);
    }

    if (isOn)
    {
        // Only the right half of the marker lies inside the button.
        juce::Path marker;
        // Spans x -5 to 5 with radius 5, so only the right half shows. It runs from y = 1 for h -
        // 2 pixels.
        marker.addRoundedRectangle (-5.0f, 1.0f, 10.0f, (float) juce::jmax (h - 2, 0), 5.0f, 5.0f, true, true, true, true);
        g.setColour (PURPS_200);
        g.fillPath (marker);

        if (! plainLook)
        {
            // When the marker differs from the path last rendered, for example after a height
            // change, the cached marker shadow is marked unrendered.
            if (! (marker == markerShadows.lastPath))
                markerShadows.isRendered = false;

            markerShadows.setShadowMode (25);
            markerShadows.renderForPath (g, g.getClipBounds(), marker);
            ownerShadow->setShadowMode (24);
        }
    }

    ZRTModuleLookPainting::setContentColour (g, icon, getStateColour (highlighted));
    // The icon sits 8 above the centre and the label band starts 6 below it. With h = 60 the icon
    // is centred at 22 and the text fills 36 to 50.
    drawIconCentredOn (g, { (float) (w / 2), (float) (h / 2 - 8) });
    g.setFont (font);
    ZRTModuleLookPainting::drawTextInto (g, text, 0.0f, (float) (h / 2 + 6), fw, 14.0f, juce::Justification::centred);
}
