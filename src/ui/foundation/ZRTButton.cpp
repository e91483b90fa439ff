#include "ui/foundation/ZRTButton.h"

#include "ui/foundation/ZRTComponent.h"
#include "ui/foundation/styles/ZRTBS_NeumorphicText.h"
#include "ui/foundation/styles/ZRTButtonStyleFactory.h"

ZRTButton::ZRTButton (ZRTProcessorInterface* processorInterfaceToUse)
    : juce::TextButton(),
      ZRTParameterControlBase (processorInterfaceToUse),
      ZRTValueTreeControlBase (processorInterfaceToUse)
{
    setClickingTogglesState (true);
    // A press acts at once; the release adds nothing.
    setTriggeredOnMouseDown (true);
    setWantsKeyboardFocus (false);

    // Built directly: setButtonStyle would see style 0 already asked for and build nothing.
    styleObject = std::make_unique<ZRTBS_NeumorphicText> (this);

    resized();
    repaint();
    setBufferedToImage (true);
}

ZRTButton::~ZRTButton()
{
    // No binding update may reach the button while its members go.
    disconnectFromParameter();
    stopListeningToValueTree();
    styleObject.reset();
}

void ZRTButton::setButtonStyle (ZRTButtonStyle style)
{
    if (style == buttonStyle)
        return;

    buttonStyle = style;

    // The new look exists before the old one goes; an unknown value keeps the old look.
    if (auto newStyle = ZRTButtonStyleFactory::create (style, *this))
        styleObject = std::move (newStyle);

    resized();
    repaint();
}

void ZRTButton::setIconRotationOn (float radians)
{
    if (radians == iconRotationOn)
        return;

    iconRotationOn = radians;
    buttonStateChanged();
    // The button is buffered to an image: without a repaint the old angle would stay on screen.
    repaint();
}

void ZRTButton::mouseDown (const juce::MouseEvent& e)
{
    // isPopupMenu, not "control held": on Linux and Windows the command key is the control key,
    // and a control-click must reach onCommandClick.
    if (e.mods.isPopupMenu() && onRightClick != nullptr)
    {
        onRightClick();
        return;
    }

    if (e.mods.isCommandDown() && onCommandClick != nullptr)
    {
        onCommandClick();
        return;
    }

    if (! doubleClickSuppressesOnClick || e.getNumberOfClicks() < 2)
    {
        juce::TextButton::mouseDown (e);
        return;
    }

    auto setAside = std::move (onClick);
    onClick = nullptr;
    const juce::Component::SafePointer<ZRTButton> self (this);

    juce::TextButton::mouseDown (e);

    // The click's handlers may have deleted the button, or given it a new onClick to keep.
    if (self != nullptr && onClick == nullptr)
        onClick = std::move (setAside);
}

void ZRTButton::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick != nullptr)
        onDoubleClick();
}

void ZRTButton::enablementChanged()
{
    juce::TextButton::enablementChanged();
    updateDimming (true);
}

void ZRTButton::parentHierarchyChanged()
{
    juce::TextButton::parentHierarchyChanged();
    // Joining or leaving a disabled parent dims or restores the button as an enablement change
    // would; an alpha that other code set stays while the effective enablement does not change.
    updateDimming (false);
}

void ZRTButton::updateDimming (bool force)
{
    ZRTComponent::updateDimmingOf (*this, isDimmed, force);
}

void ZRTButton::resized()
{
    if (styleObject == nullptr)
        return;

    if (styleObject->hasFixedSize())
    {
        const auto centre = juce::Point<int> (getX() + getWidth() / 2, getY() + getHeight() / 2);
        const auto size = styleObject->getButtonSize();
        const auto fixedBounds = juce::Rectangle<int> (size.getWidth(), size.getHeight()).withCentre (centre);

        // A new size calls resized again, which lays the style out.
        if (fixedBounds != getBounds())
        {
            setBounds (fixedBounds);
            return;
        }
    }

    styleObject->resized();
}

void ZRTButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    if (styleObject != nullptr)
        styleObject->paint (g, highlighted, down);
}

void ZRTButton::buttonStateChanged()
{
    if (styleObject != nullptr)
        styleObject->icon.rotation = getToggleState() ? iconRotationOn : iconRotationOff;
}

void ZRTButton::clicked()
{
    auto* processor = processorInterface;
    const auto fadeAroundClick = fadeOnClick && processor != nullptr;

    if (fadeAroundClick)
        processor->waitForFadeout();

    const auto value = getToggleState() != invertState;

    if (connectedParameter != nullptr)
    {
        const auto normalised = value ? 1.0f : 0.0f;
        connectedParameter->beginChangeGesture();
        connectedParameter->setValue (normalised);
        connectedParameter->sendValueChangedMessageToListeners (normalised);
        connectedParameter->endChangeGesture();
    }
    else if (! propertyID.isNull())
    {
        // Inside the click's own fade the write must not fade in early (before
        // onClickDuringFade) nor fade a second time.
        const juce::ScopedValueSetter<bool> oneFade (fadeOnChange, fadeOnChange && ! fadeAroundClick);
        setCurrentPropertyValue (value);
    }

    if (fadeOnClick)
    {
        if (onClickDuringFade != nullptr)
            onClickDuringFade();

        // The callback may have deleted the button: only the local pointer is used from here.
        if (processor != nullptr)
            processor->fadeIn();
    }
}

void ZRTButton::connectedParameterChanged()
{
    if (connectedParameter == nullptr)
        return;

    const auto& name = connectedParameter->getParamInfo().name;
    if (getButtonText() != name)
    {
        setButtonText (name);
        repaint();
    }
}

void ZRTButton::updateFromParameter (float, float mappedValue)
{
    showBoundState (mappedValue != 0.0f);
}

void ZRTButton::updateFromValueTree (const juce::Identifier&)
{
    // The bound property whatever changed; only exactly 1 (or true) is on, so 2 shows off.
    showBoundState (static_cast<int> (getCurrentPropertyValue()) == 1);
}

void ZRTButton::showBoundState (bool boundValueIsOn)
{
    setToggleState (boundValueIsOn != invertState, juce::dontSendNotification);

    if (onUpdatedFromBinding != nullptr)
        onUpdatedFromBinding();
}
