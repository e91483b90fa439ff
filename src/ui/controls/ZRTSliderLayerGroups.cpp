#include "ui/controls/ZRTSliderLayerGroups.h"

#include "definitions/ZRTInterfaceFonts.h"

void ZRTSliderLayerGroup::resized()
{
    for (auto* child : getChildren())
        child->setBounds (getLocalBounds());
}

void ZRTSliderLayerGroup::repaintAnimatedLayers()
{
    if (mModulationLines != nullptr)
        mModulationLines->repaint();

    // The meter styles: the track with its meter and the second value-bar layer, never the thumb.
    if (mSecondModulationLines != nullptr)
    {
        mSecondModulationLines->repaint();
        if (mTrack != nullptr)
            mTrack->repaint();
    }
}

void ZRTSliderLayerGroup::repaintAllLayers()
{
    for (auto* child : getChildren())
        child->repaint();
}

juce::Font ZRTSliderLayerGroup::getLabelFont()
{
    return mLayout.smallFont ? juce::Font (ZRTInterfaceDefines::Fonts::INTERTEXT_SM)
                             : juce::Font (ZRTInterfaceDefines::Fonts::INTERTEXT_XSM);
}
