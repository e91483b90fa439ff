#include "ui/controls/ZRTSliderLayerGroups.h"

#include "definitions/ZRTInterfaceFonts.h"

juce::Array<juce::Component*> ZRTSliderLayerGroup::getLayers() const
{
    juce::Array<juce::Component*> layers;
    for (juce::Component* layer : { static_cast<juce::Component*> (mModulationLines.get()), static_cast<juce::Component*> (mSecondModulationLines.get()),
                                    static_cast<juce::Component*> (mTrack.get()), static_cast<juce::Component*> (mThumb.get()) })
        if (layer != nullptr)
            layers.add (layer);
    return layers;
}

void ZRTSliderLayerGroup::resized()
{
    // Only the layers: their shadow siblings follow them on their own.
    for (auto* layer : getLayers())
        layer->setBounds (getLocalBounds());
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
    for (auto* layer : getLayers())
        layer->repaint();
}

juce::Font ZRTSliderLayerGroup::getLabelFont()
{
    return mLayout.smallFont ? juce::Font (ZRTInterfaceDefines::Fonts::INTERTEXT_SM)
                             : juce::Font (ZRTInterfaceDefines::Fonts::INTERTEXT_XSM);
}
