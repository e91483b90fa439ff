#include "ui/controls/ZRTParameterKnob.h"

#include "core/ZRTLogger.h"
#include "core/ZRTProcessorInterface.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "ui/controls/ZRTKnobStyleFactory.h"

ZRTParameterKnob::ZRTParameterKnob (ZRTProcessorInterface* processorInterfaceToUse)
    : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox),
      ZRTParameterControlBase (processorInterfaceToUse)
{
    // Every control turns the same way: a fixed distance sweeps the range relative to the value
    // at the press (no jump to the click position), and shift switches to velocity mode.
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setMouseDragSensitivity (dragDistancePixels);
    setSliderSnapsToMousePosition (false);
    setVelocityModeParameters (1.0, 1, 0.0, true, juce::ModifierKeys::shiftModifier);
    setRotaryParameters (rotaryStartAngle, rotaryEndAngle, true);
    addListener (this);
}

ZRTParameterKnob::~ZRTParameterKnob()
{
    disconnectFromParameter();
    removeListener (this);
    mLayerGroup.reset();
}

//==============================================================================
void ZRTParameterKnob::setKnobStyle (ZRTParameterKnobStyle style)
{
    auto group = ZRTKnobStyleFactory::createLayerGroup (*this, style);
    if (group == nullptr)
    {
        logCallerError ("A knob was given style " + juce::String (static_cast<int> (style))
                        + ", which has no layer group; it keeps its present look");
        return;
    }

    // The old group and its layers go before the new one joins, so only one is ever a child.
    if (mLayerGroup != nullptr)
        removeChildComponent (mLayerGroup.get());
    mLayerGroup = std::move (group);

    mLayerGroup->setVisible (true);
    addChildComponent (mLayerGroup.get());

    setSliderStyle (static_cast<juce::Slider::SliderStyle> (mLayerGroup->getDragType()));

    const auto knobBounds = mLayerGroup->getParameterKnobBounds();
    if (knobBounds.getWidth() != 0)
        setSize (knobBounds.getWidth(), knobBounds.getHeight());

    mLayerGroup->setBounds (getLocalBounds());
}

void ZRTParameterKnob::resized()
{
    if (mLayerGroup == nullptr)
        return;

    const auto knobBounds = mLayerGroup->getParameterKnobBounds();
    if (knobBounds.getWidth() != 0 && (getWidth() != knobBounds.getWidth() || getHeight() != knobBounds.getHeight()))
    {
        // Lands here again with the style's size.
        setSize (knobBounds.getWidth(), knobBounds.getHeight());
        return;
    }

    mLayerGroup->setBounds (getLocalBounds());
}

void ZRTParameterKnob::repaintAllLayers()
{
    if (mLayerGroup != nullptr)
        mLayerGroup->repaintAllLayers();
}

void ZRTParameterKnob::repaintAnimatedComponents()
{
    ZRTPaintableState state;
    state.value = connectedParameter != nullptr ? connectedParameter->getValue() : static_cast<float> (valueToProportionOfLength (getValue()));
    state.liveValue = state.value;
    state.spare = 0.0f;

    if (isConnected && processorInterface != nullptr)
        if (auto* manager = processorInterface->getParameterManagerInterface())
            state.liveValue = manager->getLiveParameterValue (parameterIndex);

    if (state == mPaintedState)
        return;

    mPaintedState = std::move (state);
    if (mLayerGroup != nullptr)
        mLayerGroup->repaintAnimatedLayers();
}

//==============================================================================
void ZRTParameterKnob::connectedParameterChanged()
{
    updateParameterMapping();
}

void ZRTParameterKnob::updateParameterMapping()
{
    if (connectedParameter == nullptr)
        return;

    setName (connectedParameter->getName (64));

    const auto& mapping = connectedParameter->getActiveMapping();
    setNormalisableRange (mapping.range);
    setDoubleClickReturnValue (true, static_cast<double> (mapping.defaultValue), juce::ModifierKeys::altModifier);
    setValue (static_cast<double> (connectedParameter->getMappedValue()), juce::dontSendNotification);
    repaintAllLayers();
}

void ZRTParameterKnob::updateFromParameter (float, float mappedValue)
{
    if (isHeldByUser())
        return;

    setValue (static_cast<double> (mappedValue), juce::dontSendNotification);
    repaintAllLayers();
}

void ZRTParameterKnob::updateDisplayedModulators()
{
    repaintAllLayers();
}

//==============================================================================
void ZRTParameterKnob::sliderValueChanged (juce::Slider*)
{
    if (isConnected && connectedParameter != nullptr)
    {
        // The mapping's own conversion: a custom curve, limited to the range first, and never
        // NaN, even for a range without extent.
        const auto normalised = static_cast<float> (connectedParameter->getActiveMapping().toNormalised (getValue()));
        connectedParameter->setValueNotifyingHost (normalised);
    }

    repaintAllLayers();
}

void ZRTParameterKnob::sliderDragStarted (juce::Slider*)
{
    if (isConnected && connectedParameter != nullptr)
        connectedParameter->beginChangeGesture();
}

void ZRTParameterKnob::sliderDragEnded (juce::Slider*)
{
    if (! isConnected || connectedParameter == nullptr)
        return;

    connectedParameter->endChangeGesture();
    updateFromParameter (connectedParameter->getValue(), connectedParameter->getMappedValue());
}

//==============================================================================
bool ZRTParameterKnob::isHeldByUser() const
{
    if (mButtonHeld)
        return true;

    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.isDragging() && source.getComponentUnderMouse() == this)
            return true;

    return false;
}

void ZRTParameterKnob::mouseDown (const juce::MouseEvent& event)
{
    // A popup click belongs to the options menu that the container opens: it must start no drag,
    // since the menu takes the mouse and the release never comes back to end it (and with it
    // the host gesture).
    if (event.mods.isPopupMenu())
        return;

    mButtonHeld = true;
    juce::Slider::mouseDown (event);
}

void ZRTParameterKnob::mouseUp (const juce::MouseEvent& event)
{
    // Released before the slider ends its drag, so that the drag's end shows the parameter's
    // value (automation that arrived meanwhile).
    mButtonHeld = false;
    juce::Slider::mouseUp (event);
}

void ZRTParameterKnob::enablementChanged()
{
    juce::Slider::enablementChanged();

    const auto shouldDim = ! isEnabled();
    if (shouldDim == mIsDimmed)
        return;

    mIsDimmed = shouldDim;
    repaint();
    repaintAllLayers();
}

void ZRTParameterKnob::logCallerError (const juce::String& text) const
{
    if (auto* logger = processorInterface != nullptr ? processorInterface->getLogger() : nullptr)
        logger->writeToLog (text, ZRTLogLevel::Error);
    else
        ZRTLogger::writeToLogStatic (text, ZRTLogLevel::Error);
}
