/*
 * A rotary parameter control built from a knob, two labels, a modulation slider and a modulation
 * dropdown, each placed by the layer group that the knob's style supplies. Connecting hands the
 * parameter index to the knob, the parameter label and the dropdown. The mouse handlers tell the
 * parts apart by e.eventComponent and switch the label between name, value and modulation amount.
 * Each vblank compares the live value with what the knob last painted, turning the image cache off
 * while they differ. Preset loads and highlight changes decide which modulator's slider shows.
 */
#include "ui/controls/ZRTKnobContainer.h"

#include "core/ZRTMessageNames.h"
#include "core/ZRTProcessorInterface.h"
#include "definitions/ZRTSharedTooltips.h"
#include "parameters/ZRTModulationManager.h"
#include "parameters/ZRTModulationMatrixState.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "ui/controls/ZRTModulationConnectionInfo.h"
#include "ui/foundation/ZRTParameterOptionsPopupMenu.h"

ZRTKnobContainer::ZRTKnobContainer (ZRTProcessorInterface* processorInterfaceToUse)
    : ZRTComponent (processorInterfaceToUse),
      ZRTParameterControlBase (processorInterfaceToUse),
      ZRTModulationHighlightState::Listener (processorInterfaceToUse),
      mParameterKnob (processorInterfaceToUse)
{
    isLockable = true;
    mParameterKnob.setOwner (this);

    // Preset loads can change modulation connections, so messageReceived refreshes the shown
    // modulator then.
    listenToMessage (ZRTMessageNames::PresetLoadFinished);

    // Made visible before addChildComponent, which keeps a child's own visibility: the knob shows
    // at once, while the other parts stay hidden until layout or a connection turns them on.
    mParameterKnob.setVisible (true);
    addChildComponent (mParameterKnob);
    // The true also covers the knob's nested children, so hover and clicks anywhere on it reach
    // the part listener.
    mParameterKnob.addMouseListener (&mPartMouseListener, true);

    mParameterLabel = std::make_unique<ZRTParameterLabel> (processorInterfaceToUse);
    mPropertyLabel = std::make_unique<ZRTPropertyLabel> (processorInterfaceToUse);
    configureLabel (*mParameterLabel);
    configureLabel (*mPropertyLabel);

    mModulationSlider = std::make_unique<ZRTModulationSlider> (processorInterfaceToUse, this);
    addChildComponent (*mModulationSlider);
    mModulationSlider->addMouseListener (&mPartMouseListener, true);

    mModulationAssignmentButton = std::make_unique<ZRTModulationAssignmentDropdown> (processorInterfaceToUse);
    mModulationAssignmentButton->setTooltip (ZRTSharedModTooltips::ModConnectionDropdown);
    // Capturing this is bounded by the button's lifetime: the container owns the button and resets
    // it in its destructor.
    mModulationAssignmentButton->onClick = [this] { setSelectedModMatrixParameter(); };
    addChildComponent (*mModulationAssignmentButton);
    mModulationAssignmentButton->addMouseListener (&mPartMouseListener, true);

    // Must come after every part exists: setKnobStyle and the resized it calls dereference the
    // labels, the slider and the dropdown.
    setKnobStyle (ZRTParameterKnobStyle::RotaryGear);
    setWantsKeyboardFocus (false);

    if (auto* group = mParameterKnob.getLayerGroup())
    {
        mParameterLabel->setTextColour (group->getLabelColorLight());
        mPropertyLabel->setTextColour (group->getLabelColorLight());
    }

    setCallVBlankCallback (true);
}

ZRTKnobContainer::~ZRTKnobContainer()
{
    // Stopping the vblank first keeps onVBlankCallback from touching parts that are torn down
    // below.
    setCallVBlankCallback (false);
    disconnectFromParameter();
    mModulationSlider->removeListener (this);

    for (auto* part : { static_cast<juce::Component*> (&mParameterKnob), static_cast<juce::Component*> (mParameterLabel.get()),
                        static_cast<juce::Component*> (mPropertyLabel.get()), static_cast<juce::Component*> (mModulationSlider.get()),
                        static_cast<juce::Component*> (mModulationAssignmentButton.get()) })
        part->removeMouseListener (&mPartMouseListener);

    // Freed here, after their mouse listeners were removed above; the knob is a member and is
    // destroyed after this body runs.
    mModulationAssignmentButton.reset();
    mModulationSlider.reset();
    mParameterLabel.reset();
    mPropertyLabel.reset();
}

void ZRTKnobContainer::configureLabel (ZRTLabel& label)
{
    // Edited on a single click, not a double click, and a loss of focus keeps the typed text
    // rather than discarding it.
    label.setEditable (true, false, false);
    label.setJustificationType (juce::Justification::centred);
    label.setWantsKeyboardFocus (false);
    label.setBufferedToImage (true);
    addChildComponent (label);
    label.addMouseListener (&mPartMouseListener, true);
}

//==============================================================================
void ZRTKnobContainer::setKnobStyle (ZRTParameterKnobStyle style)
{
    mKnobStyle = style;
    mParameterKnob.setKnobStyle (style);

    // Without a layer group nothing below can be placed, so the style is stored but no layout
    // happens.
    auto* group = mParameterKnob.getLayerGroup();

    if (group == nullptr)
        return;

    if (group->hasFixedSize())
    {
        const auto size = group->getKnobContainerSize();
        setBounds (getX(), getY(), size.getWidth(), size.getHeight());
    }

    mParameterLabel->setVisible (group->hasLabel());
    // A style change always hides the property label; both labels share one rectangle in resized.
    mPropertyLabel->setVisible (false);

    mParameterLabel->setNameOverride (group->getLabelNameOverride());
    mParameterLabel->update (mParameterLabel->getDisplayType(), -1, 1.0f);
    mParameterLabel->setFont (group->getLabelFont());

    if (isConnected)
        updateDisplayedModulators();

    // While animating, the cache stays off; followLiveValue restores it once the value stops
    // moving.
    if (! mAnimating)
        restoreImageCache();

    // Called directly because setBounds triggers resized only when the size changes, and the
    // group's part bounds may differ even at the same size.
    resized();
}

void ZRTKnobContainer::resized()
{
    auto* group = mParameterKnob.getLayerGroup();

    if (group == nullptr)
        return;

    for (auto* label : { static_cast<ZRTLabel*> (mParameterLabel.get()), static_cast<ZRTLabel*> (mPropertyLabel.get()) })
    {
        label->setFont (group->getLabelFont());
        label->setJustificationType (juce::Justification (group->getLabelJustification()));
    }

    mModulationSlider->setBounds (group->getModSliderBounds());
    mModulationAssignmentButton->setBounds (group->getModDropdownBounds());

    if (group->hasFixedSize())
    {
        // Any rectangle an owner gives is taken as a place: the control keeps its style's size,
        // centred where that rectangle was centred.
        const auto size = group->getKnobContainerSize();
        const auto old = getBounds();

        if (old.getWidth() != size.getWidth() || old.getHeight() != size.getHeight())
        {
            // Example: old bounds (100, 50, 200, 100) and a fixed 80 by 60 give x = 100 + 100 - 40
            // = 160 and y = 50 + 50 - 30 = 70; the halves round down.
            const auto x = old.getX() + old.getWidth() / 2 - size.getWidth() / 2;
            const auto y = old.getY() + old.getHeight() / 2 - size.getHeight() / 2;
            setBounds (x, y, size.getWidth(), size.getHeight()); // lays out again at the fixed size
            return;
        }
    }

    mParameterKnob.setBounds (group->getParameterKnobBounds());

    const auto width = getWidth();
    const auto height = getHeight();
    const auto knob = mParameterKnob.getBounds();
    const auto labelWidth = static_cast<int> (group->getLabelWidth() * static_cast<float> (width));
    juce::Rectangle<int> labelBounds;

    // A set label Y places a 14-pixel label there; otherwise a 16-pixel label sits 4 pixels above
    // the bottom, so a 100-high control puts it at y 80.
    if (group->getLabelY() != 0)
        labelBounds = { 0, group->getLabelY(), labelWidth, 14 };
    else
        labelBounds = { 0, height - 20, labelWidth, 16 };

    // 0 centres the label on the control, 1 centres it under the knob, and anything else pins it
    // left; width 120 and label width 60 give x = 30 in case 0.
    switch (group->getLabelLayout())
    {
        case 0:  labelBounds.setX (width / 2 - labelWidth / 2); break;
        case 1:  labelBounds.setX (knob.getX() + knob.getWidth() / 2 - labelWidth / 2); break;
        default: labelBounds.setX (0); break;
    }

    // The group gets the last word on the rectangle, with the control's local bounds for
    // reference.
    labelBounds = group->getLabelBounds (labelBounds, getLocalBounds());

    mParameterLabel->setBounds (labelBounds);
    mPropertyLabel->setBounds (labelBounds);
}

//==============================================================================
void ZRTKnobContainer::connectedParameterChanged()
{
    // The same index goes to each part that reads the parameter; then the modulator slider and the
    // label are reset to match it.
    mParameterKnob.connectToParameter (parameterIndex);
    mParameterLabel->connectToParameter (parameterIndex);
    mModulationAssignmentButton->setParameterIndex (parameterIndex);
    updateDisplayedModulators();
    showLabel (ZRTParameterLabel::name);
}

void ZRTKnobContainer::updateFromParameter (float, float)
{
    mParameterKnob.repaint();

    // The label keeps the value only while the pointer is over the control, with no modulation
    // part in use and no edit under way; any other change shows the name again.
    if (! isMouseOverControl() || isModulationPartInUse() || isLabelBeingEdited())
        showLabel (ZRTParameterLabel::name);
}

void ZRTKnobContainer::updateDisplayedModulators()
{
    if (! isConnected || connectedParameter == nullptr)
        return;

    const auto designated = ZRTModulationConnectionInfo::readDesignatedModulator (getProcessorInterface());
    const auto connection = ZRTModulationConnectionInfo::read (getProcessorInterface(), parameterIndex, designated);
    // The slider shows the designated modulator only if that modulator is connected to this
    // parameter: designated 2 with no connection gives -1 and hides the slider.
    const auto shown = connection.exists ? designated : -1;

    if (shown != mModulationSlider->getModulatorIndex())
    {
        mModulationSlider->unbindFromConnection();
        mModulationSlider->setModulatorIndex (shown);

        if (shown < 0)
        {
            mModulationSlider->setVisible (false);
        }
        else
        {
            const auto& info = connectedParameter->getParamInfo();
            mModulationSlider->addListener (this);
            mModulationSlider->setParameterIndex (parameterIndex);
            // The property ID names the amount of the shown modulator on this parameter's node, so
            // the slider edits that connection.
            mModulationSlider->setNodePropertyID (info.nodeID,
                                                  ZRTModulationManager::getModulationPropertyName (info, ZRTParamInfo::amount, shown));
            mModulationSlider->setVisible (true);
        }
    }

    // Every refresh ends with the dropdown hidden, whatever connection was found.
    mModulationAssignmentButton->setVisible (false);
}

//==============================================================================
bool ZRTKnobContainer::isMouseOverControl() const
{
    return isMouseOverOrDragging (true);
}

bool ZRTKnobContainer::isModulationPartInUse() const
{
    return mModulationSlider->isMouseOverOrDragging (true) || mModulationAssignmentButton->isMouseOverOrDragging (true);
}

bool ZRTKnobContainer::isLabelBeingEdited() const
{
    return mParameterLabel->isBeingEdited();
}

void ZRTKnobContainer::showLabel (ZRTParameterLabel::DisplayValueType type, int modulator)
{
    mParameterLabel->update (type, modulator, 1.0f);
}

void ZRTKnobContainer::mouseEnter (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    // Entering the modulation slider shows its modulator's amount instead of the value.
    if (e.eventComponent == mModulationSlider.get())
    {
        showLabel (ZRTParameterLabel::modulationAmount, mModulationSlider->getModulatorIndex());
        return;
    }

    // The event itself says that the mouse is over the container or one of its parts.
    if (! isLabelBeingEdited())
        showLabel (ZRTParameterLabel::value);
}

void ZRTKnobContainer::mouseExit (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    if (e.eventComponent == mModulationSlider.get())
    {
        showLabel (ZRTParameterLabel::name);
        return;
    }

    // A real exit comes after the mouse moved on to another component. An exit that finds the
    // mouse still on the component it leaves is the one a menu or dialog sends as it opens over
    // the control: the mouse has left for it, and no further exit will come.
    const auto leftForModal = e.source.getComponentUnderMouse() == e.eventComponent;

    if (leftForModal || (! isMouseOverControl() && ! isLabelBeingEdited() && ! mParameterKnob.isMouseOverOrDragging (true)))
        showLabel (ZRTParameterLabel::name);
}

bool ZRTKnobContainer::isPopupMenuClick (const juce::MouseEvent& e) noexcept
{
    // On Linux and Windows the command key is control, so control-click is no popup click
    // there; the platform's own rule says which click is.
    return e.mods.isPopupMenu();
}

void ZRTKnobContainer::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled() || ! isPopupMenuClick (e))
        return;

    // The modulation slider shows its own menu.
    if (e.eventComponent != nullptr && e.eventComponent->getName() == ZRTModulationSlider::componentName)
        return;

    // Converted to container coordinates so the menu opens relative to the control, whichever part
    // was clicked.
    showParameterOptionsMenu (e.getEventRelativeTo (this));
}

void ZRTKnobContainer::showParameterOptionsMenu (const juce::MouseEvent& e)
{
    // Shown without blocking: the choice and the repaint come when the menu closes, and only
    // while the container still exists.
    juce::Component::SafePointer<ZRTKnobContainer> safeThis (this);
    ZRTParameterOptionsPopupMenu (this, true).showAt (this, e, [safeThis]
                                                      {
                                                          if (safeThis != nullptr)
                                                              safeThis->repaint();
                                                      });
}

void ZRTKnobContainer::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto& mods = e.mods;

    // Only a plain double-click on the knob itself, with a connected parameter, no modifier keys
    // and no right button, resets the parameter to its active mapping's default.
    if (! isConnected || connectedParameter == nullptr || e.eventComponent != &mParameterKnob)
        return;

    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown() || mods.isRightButtonDown())
        return;

    connectedParameter->setMappedValueIgnoringListenerNotifyingHost (connectedParameter->getActiveMapping().defaultValue, nullptr);
}

void ZRTKnobContainer::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto overKnob = e.eventComponent == &mParameterKnob || mParameterKnob.isParentOf (e.eventComponent);

    if (overKnob && mParameterKnob.isScrollWheelEnabled())
        return;

    // The base Component passes the wheel to the parent, so a surrounding view can scroll when the
    // knob does not take the wheel.
    juce::Component::mouseWheelMove (e, wheel);
}

//==============================================================================
void ZRTKnobContainer::onVBlankCallback()
{
    if (isShowingInFrame() && isEnabled())
        followLiveValue();
}

void ZRTKnobContainer::followLiveValue()
{
    auto moved = false;

    // Moved means the manager's live value differs from the one the knob last painted, e.g. live
    // 0.42 against painted 0.40; without a connection or a manager nothing counts as moved.
    if (isConnected)
        if (auto* manager = getProcessorInterface() != nullptr ? getProcessorInterface()->getParameterManagerInterface() : nullptr)
            moved = manager->getLiveParameterValue (parameterIndex) != mParameterKnob.getPaintedState().liveValue;

    if (! moved)
    {
        if (mAnimating)
            restoreImageCache();
        return;
    }

    if (! mAnimating)
    {
        // Buffering is switched off on the first moving frame so that per-frame repaints draw the
        // live value rather than a cached image.
        setBufferedToImage (false);
        mAnimating = true;
    }

    mParameterKnob.repaintAnimatedComponents();
    mModulationSlider->repaint();

    // A value moved by automation or modulation is read while hovering.
    if (isMouseOverControl() && ! isModulationPartInUse() && ! isLabelBeingEdited())
        showLabel (ZRTParameterLabel::value);
}

void ZRTKnobContainer::restoreImageCache()
{
    auto* group = mParameterKnob.getLayerGroup();
    // Buffering returns only if the group asks for it; with no group the control stays unbuffered.
    setBufferedToImage (group != nullptr && group->shouldBufferToImage());
    mAnimating = false;
}

//==============================================================================
void ZRTKnobContainer::sliderValueChanged (juce::Slider* slider)
{
    if (slider == mModulationSlider.get())
        showLabel (ZRTParameterLabel::modulationAmount, mModulationSlider->getModulatorIndex());
}

void ZRTKnobContainer::sliderDragStarted (juce::Slider* slider)
{
    sliderValueChanged (slider);
}

void ZRTKnobContainer::messageReceived (const ZRTMessage* message)
{
    if (message != nullptr && message->name == ZRTMessageNames::PresetLoadFinished)
        updateDisplayedModulators();
}

void ZRTKnobContainer::modulatorsHighlightStateChanged()
{
    updateDisplayedModulators();
}

void ZRTKnobContainer::setSelectedModMatrixParameter()
{
    auto* manager = getProcessorInterface() != nullptr ? getProcessorInterface()->getModulationManager() : nullptr;

    if (manager == nullptr || manager->getMatrixState() == nullptr)
        return;

    const auto bounds = getBoundsRelativeToEditor();
    // Knob bounds are shifted into editor coordinates: a container at (300, 200) and a knob at
    // (10, 5) give (310, 205).
    const auto knobBounds = mParameterKnob.getBounds().toFloat() + bounds.getPosition();
    manager->getMatrixState()->setSelectedParameter (parameterIndex, bounds, knobBounds);
}
