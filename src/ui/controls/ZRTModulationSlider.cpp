/*
 * A rotary control that edits one modulation connection through drag offsets: its own value stays
 * near 0, and each drag adds its offset to the amount or depth range snapshotted at drag start,
 * clamps it to -1..1 and writes it into the parameter node's value tree. Two shift flags steer it:
 * `mShiftAtEnter` picks the ring drawn thick and the modulator a gesture acts for, and
 * `mShiftHeldNow` picks the attribute a drag writes. Painting reads the connection info once and
 * draws one ring, or two when the depth is modulated. A right-click opens an asynchronous menu,
 * and closing it carries out the choice and then clears the highlight.
 */
#include "ui/controls/ZRTModulationSlider.h"

#include "core/ZRTMessageManagerInterface.h"
#include "core/ZRTMessageNames.h"
#include "core/ZRTProcessorInterface.h"
#include "definitions/ZRTInterfaceColors.h"
#include "definitions/ZRTSharedTooltips.h"
#include "parameters/ZRTModulationManager.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "ui/foundation/ZRTParameterOptionsPopupMenu.h"

#include <numbers>

namespace Colors = ZRTInterfaceDefines::Colors;

namespace
{
// The track spans 300 degrees, from 210 degrees (lower left) to 510 degrees (150 degrees past a
// full turn, lower right), clockwise from 12 o'clock.
constexpr float trackStartAngle = 7.0f * std::numbers::pi_v<float> / 6.0f;
constexpr float trackEndAngle = 17.0f * std::numbers::pi_v<float> / 6.0f;
// A full turn, which is the top of the ring; `ringAngle (0.5f)` lands exactly here.
constexpr float topAngle = 2.0f * std::numbers::pi_v<float>;
} // namespace

ZRTModulationSlider::ZRTModulationSlider (ZRTProcessorInterface* processorInterfaceToUse, ZRTKnobContainer* owner)
    : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox),
      ZRTValueTreeControlBase (processorInterfaceToUse),
      ZRTModulationHighlightState::Listener (processorInterfaceToUse),
      mOwner (owner)
{
    setName (componentName);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // The offset range is -2..2, twice the span of the -1..1 attributes, so a drag can move a
    // value across its whole range from either end; skew 0.5 is applied symmetrically about 0.
    setNormalisableRange ({ -2.0, 2.0, 0.0, 0.5, true });
    setValue (0.0, juce::dontSendNotification);
    setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
}

ZRTModulationSlider::~ZRTModulationSlider()
{
    // Stops tree callbacks before the members they would touch are destroyed.
    stopListeningToValueTree();
}

//==============================================================================
void ZRTModulationSlider::unbindFromConnection()
{
    // Stops listening before forgetting the node and property, so no callback runs against cleared
    // bindings.
    stopListeningToValueTree();
    nodeIDs.clear();
    propertyID = {};
}

ZRTModulationConnectionInfo ZRTModulationSlider::readConnection() const
{
    return ZRTModulationConnectionInfo::read (getProcessorInterface(), mParameterIndex, mModulatorIndex);
}

ZRTModulationHighlightState* ZRTModulationSlider::getHighlightState() const
{
    auto* processor = getProcessorInterface();
    // Either link may be missing; the caller then gets nullptr and skips highlighting.
    auto* manager = processor != nullptr ? processor->getModulationManager() : nullptr;
    return manager != nullptr ? manager->getHighlightState() : nullptr;
}

int ZRTModulationSlider::getModIDForCurrentState() const
{
    const auto depthModulated = ZRTModulationConnectionInfo::isDepthModulated (getProcessorInterface(), mParameterIndex, mModulatorIndex);

    // The designated modulator is -1 when none is set, so a depth-modulated connection without
    // shift yields -1 even when nothing is designated; for example, with designated 2 and this
    // slider's 0, the result is -1.
    if (depthModulated && ! mShiftAtEnter
        && ZRTModulationConnectionInfo::readDesignatedModulator (getProcessorInterface()) != mModulatorIndex)
        return -1;

    return mModulatorIndex;
}

void ZRTModulationSlider::writeAttribute (ZRTParamInfo::ModulatorPropertyType type, const juce::var& value)
{
    auto* processor = getProcessorInterface();
    auto* parameters = processor != nullptr ? processor->getParameterManagerInterface() : nullptr;
    auto* parameter = parameters != nullptr ? parameters->getParameterForID (mParameterIndex) : nullptr;

    // A missing parameter or a negative modulator makes the write do nothing, without an error.
    if (parameter == nullptr || mModulatorIndex < 0)
        return;

    const auto& info = parameter->getParamInfo();
    auto tree = parameters->getNodeValueTree (info.nodeID);

    // The property goes straight into the node tree with no undo manager, and listeners of that
    // tree see the change.
    if (tree.isValid())
        tree.setProperty (ZRTModulationManager::getModulationPropertyName (info, type, mModulatorIndex), value, nullptr);
}

// Indices are 0-based and names 1-based: modulator 0 shows as "Modulator 1".
juce::String ZRTModulationSlider::modulatorName (int modulator) const
{
    // This product defines no modulators of its own to take a name from.
    return "Modulator " + juce::String (modulator + 1);
}

//==============================================================================
void ZRTModulationSlider::mouseEnter (const juce::MouseEvent& e)
{
    if (isEnabled())
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    // Both flags start from the state at entry; afterwards `modifierKeysChanged` and the mouse
    // handlers keep them current.
    mShiftAtEnter = mShiftHeldNow = e.mods.isShiftDown();
    // The tooltip is chosen once per entry, from whether the depth is modulated at that moment.
    setTooltip (ZRTModulationConnectionInfo::isDepthModulated (getProcessorInterface(), mParameterIndex, mModulatorIndex)
                    ? ZRTSharedModTooltips::ModSliderDepthMod
                    : ZRTSharedModTooltips::ModSliderDepth);
    juce::Slider::mouseEnter (e);
}

void ZRTModulationSlider::mouseExit (const juce::MouseEvent& e)
{
    if (isEnabled())
    {
        setMouseCursor (juce::MouseCursor::NormalCursor);

        // While the menu is open, the unhighlight waits for `menuClosed`.
        if (! mMenuOpen)
            if (auto* highlight = getHighlightState())
                highlight->unhighlightModulator (getModIDForCurrentState());
    }

    juce::Slider::mouseExit (e);
}

void ZRTModulationSlider::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    mShiftHeldNow = modifiers.isShiftDown();

    // The entry flag follows the key only while hovering or dragging, so the thick ring switches
    // live; outside the slider, only `mShiftHeldNow` changes.
    if ((isMouseOver() || mDragging) && mShiftAtEnter != mShiftHeldNow)
    {
        mShiftAtEnter = mShiftHeldNow;
        repaint();
    }

    juce::Slider::modifierKeysChanged (modifiers);
}

void ZRTModulationSlider::mouseDown (const juce::MouseEvent& e)
{
    mShiftHeldNow = e.mods.isShiftDown();

    // A popup click never reaches the slider base, so it starts no drag.
    if (e.mods.isPopupMenu())
    {
        showMenu (e.getPosition());
        return;
    }

    // Shift+alt left-click flips polarity through the manager and returns, so no drag begins.
    if (e.mods.isShiftDown() && e.mods.isAltDown() && ! e.mods.isCtrlDown() && ! e.mods.isRightButtonDown())
    {
        if (auto* manager = getProcessorInterface() != nullptr ? getProcessorInterface()->getModulationManager() : nullptr)
            manager->setModulationBipolar (mParameterIndex, mModulatorIndex,
                                           ! manager->isModulationBiPolar (mParameterIndex, mModulatorIndex));
        repaint();
        return;
    }

    juce::Slider::mouseDown (e);
}

void ZRTModulationSlider::mouseDrag (const juce::MouseEvent& e)
{
    // Updated before the base drag, so the `valueChanged` this drag leads to sees the key as it is
    // now.
    mShiftHeldNow = e.mods.isShiftDown();
    juce::Slider::mouseDrag (e);
}

void ZRTModulationSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto& mods = e.mods;
    const auto noOtherKey = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isCommandDown();

    // Alt alone removes the connection; the slider base's double-click handling is not called.
    if (noOtherKey && mods.isAltDown() && ! mods.isRightButtonDown())
    {
        if (auto* manager = getProcessorInterface() != nullptr ? getProcessorInterface()->getModulationManager() : nullptr)
            manager->removeModulationConnection (mParameterIndex, mModulatorIndex);
        return;
    }

    // A plain double-click resets both the amount and the depth range to 0; other key combinations
    // do nothing.
    if (noOtherKey && ! mods.isAltDown())
    {
        writeAttribute (ZRTParamInfo::amount, 0.0);
        writeAttribute (ZRTParamInfo::depthModRange, 0.0);
        repaint();
    }
}

//==============================================================================
void ZRTModulationSlider::startedDragging()
{
    // Each drag measures its offset from 0, so `mDragStartValue` is 0 here.
    setValue (0.0, juce::dontSendNotification);
    mDragStartValue = static_cast<float> (getValue());

    if (auto* manager = getProcessorInterface() != nullptr ? getProcessorInterface()->getModulationManager() : nullptr)
    {
        // When the manager is missing, the previous drag's snapshots stay in use.
        mAmountAtDragStart = manager->getModulationAmount (mParameterIndex, mModulatorIndex);
        mDepthRangeAtDragStart = manager->getDepthModulationRange (mParameterIndex, mModulatorIndex);
    }

    mDragging = true;
}

void ZRTModulationSlider::valueChanged()
{
    // Only drags write attributes; any other value change is ignored.
    if (! mDragging)
        return;

    // Example: amount 0.3 at start and slider at 0.5 gives 0.8; at 0.9 it gives 1.2, which is
    // clamped to 1.0.
    const auto offset = static_cast<float> (getValue()) - mDragStartValue;
    const auto depthModulated = ZRTModulationConnectionInfo::isDepthModulated (getProcessorInterface(), mParameterIndex, mModulatorIndex);

    // On a depth-modulated connection the drag edits the depth range unless shift is held now;
    // with shift, or without depth modulation, it edits the amount.
    if (depthModulated && ! mShiftHeldNow)
        writeAttribute (ZRTParamInfo::depthModRange, juce::jlimit (-1.0f, 1.0f, mDepthRangeAtDragStart + offset));
    else
        writeAttribute (ZRTParamInfo::amount, juce::jlimit (-1.0f, 1.0f, mAmountAtDragStart + offset));

    repaint();
}

void ZRTModulationSlider::stoppedDragging()
{
    // The value goes back to 0 so the next drag starts from no offset.
    setValue (0.0, juce::dontSendNotification);
    mDragging = false;

    // When the drag ends off the slider, the highlight is cleared and the entry flag forgotten, so
    // the next entry starts fresh.
    if (! isMouseOver())
    {
        if (auto* highlight = getHighlightState())
            highlight->unhighlightModulator (getModIDForCurrentState());

        mShiftAtEnter = false;
    }
}

//==============================================================================
juce::PopupMenu ZRTModulationSlider::buildMenu() const
{
    const auto connection = readConnection();
    juce::PopupMenu menu;

    // Each pair of items offers only the opposite of the present state.
    if (connection.bipolar)
        menu.addItem (setUnipolarItem, "Set unipolar");
    else
        menu.addItem (setBipolarItem, "Set bipolar");

    if (connection.bypassed)
        menu.addItem (setActiveItem, "Set active");
    else
        menu.addItem (setBypassedItem, "Set bypassed");

    menu.addSeparator();
    menu.addItem (removeItem, "Remove: " + modulatorName (mModulatorIndex));

    // The depth of a connection is modulated only through this connection's own input channel,
    // so its depth modulator is not known by index: it is named after the connection.
    if (connection.depthModulated)
    {
        menu.addItem (removeDepthModItem, "Remove Depth Mod: " + modulatorName (mModulatorIndex));
        menu.addItem (showDepthModPanelItem, "Show depth mod panel");
    }

    return menu;
}

void ZRTModulationSlider::performMenuChoice (int itemID)
{
    auto* processor = getProcessorInterface();
    auto* manager = processor != nullptr ? processor->getModulationManager() : nullptr;

    switch (itemID)
    {
        case setBipolarItem:
        case setUnipolarItem:
            // `setBipolarItem` writes true and `setUnipolarItem` writes false.
            writeAttribute (ZRTParamInfo::bipolar, itemID == setBipolarItem);
            break;

        case setBypassedItem:
        case setActiveItem:
            // The bypass is written into the tree, then the manager is asked to send its
            // bypass-changed message.
            writeAttribute (ZRTParamInfo::bypass, itemID == setBypassedItem);
            if (manager != nullptr)
                manager->sendConnectionBypassChangedMessage (mParameterIndex, mModulatorIndex);
            break;

        case removeItem:
            if (manager != nullptr)
                manager->removeModulationConnection (mParameterIndex, mModulatorIndex);
            break;

        case removeDepthModItem:
            if (manager != nullptr)
                manager->removeDepthModulationConnection (mParameterIndex, -1, mModulatorIndex);
            break;

        case showDepthModPanelItem:
            if (auto* messages = processor != nullptr ? processor->getMessageManagerInterface() : nullptr)
                messages->postMessage (ZRTMessageNames::ShowModulatorQuickView, mModulatorIndex, 1);
            break;

        // Id 0 (dismissed) and unknown ids return without repainting.
        default:
            return;
    }

    repaint();
}

void ZRTModulationSlider::showMenu (juce::Point<int> position)
{
    // One menu per control: a second right-click while one shows changes nothing.
    if (mMenuOpen)
        return;

    // Set before the menu shows and cleared in `menuClosed`, so `mouseExit` leaves the highlight
    // alone meanwhile.
    mMenuOpen = true;

    // Opened at the mouse on the slider itself, as the options menu is: the menu closes (with no
    // choice) when the slider goes, and the callback then finds nothing to act on.
    juce::Component::SafePointer<ZRTModulationSlider> safeThis (this);
    buildMenu().showMenuAsync (ZRTParameterOptionsPopupMenu::getOptionsFor (*this, position),
                               [safeThis] (int itemID)
                               {
                                   if (safeThis != nullptr)
                                       safeThis->menuClosed (itemID);
                               });
}

void ZRTModulationSlider::menuClosed (int itemID)
{
    // The highlight is cleared here because `mouseExit` skipped it while the menu was open.
    mMenuOpen = false;
    performMenuChoice (itemID);

    if (auto* highlight = getHighlightState())
        highlight->unhighlightModulator (getModIDForCurrentState());
}

//==============================================================================
float ZRTModulationSlider::ringAngle (float value) noexcept
{
    // Examples: 0 gives 210 degrees, 0.5 gives 360 degrees (the top), and 1 gives 510 degrees;
    // values outside 0..1 extend past the track.
    return trackStartAngle + value * (trackEndAngle - trackStartAngle);
}

void ZRTModulationSlider::paintRing (juce::Graphics& g, juce::Rectangle<float> bounds, float value, float thickness, bool bipolar,
                                     juce::Colour trackColour, juce::Colour arcColour, juce::Colour tickColour)
{
    if (bounds.isEmpty() || thickness <= 0.0f || ! std::isfinite (value))
        return;

    const auto centre = bounds.getCentre();
    // The stroke is centred on the ellipse of `bounds`, so callers inset the bounds by half the
    // thickness to keep the ring inside the component.
    const auto rx = bounds.getWidth() * 0.5f;
    const auto ry = bounds.getHeight() * 0.5f;
    const juce::PathStrokeType stroke (thickness);

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, rx, ry, 0.0f, trackStartAngle, trackEndAngle, true);
    g.setColour (trackColour);
    g.strokePath (track, stroke);

    juce::Path arc;
    // A bipolar arc runs from the mirror value to the value, symmetric about the top: 0.75 spans
    // 285 to 435 degrees. A unipolar arc runs from the top to the value.
    if (bipolar)
        arc.addCentredArc (centre.x, centre.y, rx, ry, 0.0f, ringAngle (1.0f - value), ringAngle (value), true);
    else
        arc.addCentredArc (centre.x, centre.y, rx, ry, 0.0f, topAngle, ringAngle (value), true);
    g.setColour (arcColour);
    g.strokePath (arc, stroke);

    // The tick runs from the centre to the rim but shows only across the ring.
    juce::Path trackOutline;
    // The stroked track outline serves as the clip, so the tick shows only across the ring's band.
    stroke.createStrokedPath (trackOutline, track);
    const auto angle = ringAngle (value);
    // Sine for x and negative cosine for y match angles measured clockwise from 12 o'clock.
    const juce::Point<float> rim { centre.x + rx * std::sin (angle), centre.y - ry * std::cos (angle) };

    // Restores the clip when the function returns, so later drawing is not clipped.
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (trackOutline);
    g.setColour (tickColour);
    g.drawLine ({ centre, rim }, 1.0f);
}

void ZRTModulationSlider::paint (juce::Graphics& g)
{
    const auto connection = readConnection();
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto isDesignated = connection.designatedModulator == mModulatorIndex;
    const auto pair = connection.plainPair();
    const auto tickColour = isDesignated ? Colors::MONO_000 : Colors::MONO_300;
    // The ring is 30% of the width thick; for w = 40, s = 12 and the bounds are inset by 6 on each
    // side.
    auto s = 0.3f * w;

    if (! connection.depthModulated)
    {
        // The -1..1 amount maps to 0..1 for the ring: amount 0.5 draws at 0.75.
        paintRing (g, { s / 2.0f, s / 2.0f, w - s, h - s }, (connection.amount + 1.0f) / 2.0f, s, connection.bipolar,
                   pair.line, pair.arc, tickColour);
        return;
    }

    // Two rings: the amount outside, the depth range inside; the one the next drag edits is thick.
    s *= 0.6f;
    paintRing (g, { s / 2.0f, s / 2.0f, w - s, h - s }, (connection.amount + 1.0f) / 2.0f, mShiftAtEnter ? s : 0.6f * s,
               connection.bipolar, pair.line, pair.arc, tickColour);

    // For w = 40, the inner ring is 6.48 thick, or 4.21 with shift, and sits a further 8.64
    // inside.
    const auto s2 = 0.9f * s;
    const auto e = 1.2f * s;
    // The inner ring ignores the designated modulator: it is bypassed-coloured or
    // inactive-coloured only.
    const auto innerPair = connection.bypassed ? ZRTModulationColourPair::bypassed() : ZRTModulationColourPair::inactive();
    paintRing (g, { e + s2 / 2.0f, e + s2 / 2.0f, w - s2 - 2.0f * e, h - s2 - 2.0f * e }, (connection.depthRange + 1.0f) / 2.0f,
               mShiftAtEnter ? 0.65f * s2 : s2, connection.bipolar, innerPair.line, innerPair.arc, Colors::MONO_300);
}
