/*
 * Holds the modulation matrix selection: either a modulator with its control's bounds and outline,
 * or a parameter with its bounds. Each setter first clears a selection on the other side and
 * notifies that side. It then stores and announces its own selection. An empty stored bounds
 * rectangle counts as "nothing stored", so re-selecting the same index refreshes the geometry.
 */
#include "parameters/ZRTModulationMatrixState.h"

ZRTModulationMatrixState::ZRTModulationMatrixState (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface)
{
}

ZRTModulationMatrixState::~ZRTModulationMatrixState() = default;

bool ZRTModulationMatrixState::_selectionBoundsAreEmpty() const noexcept
{
    // A default rectangle (0 by 0) counts as empty, so the first selection is stored even for an
    // unchanged index.
    return mSelectionBounds.getWidth() <= 0.0f || mSelectionBounds.getHeight() <= 0.0f;
}

void ZRTModulationMatrixState::setSelectedModulator (int modulator, const juce::Rectangle<float>& bounds, const juce::Path& outline)
{
    // The parameter listeners hear the clear before the modulator listeners hear the new
    // selection.
    if (modulator >= 0 && mSelectedParameter >= 0)
    {
        mSelectedParameter = -1;
        _notifyParameterChanged();
    }

    // For example, selecting modulator 2 again while non-empty bounds are stored changes nothing,
    // and the new bounds and outline are dropped.
    if (modulator != mSelectedModulator || _selectionBoundsAreEmpty())
    {
        mSelectedModulator = modulator;
        mSelectionBounds = bounds;
        mModulatorOutline = outline;
        _notifyModulatorChanged();
    }
}

void ZRTModulationMatrixState::setSelectedParameter (int parameter, const juce::Rectangle<float>& bounds, const juce::Rectangle<float>& second)
{
    // Mirrors setSelectedModulator: modulator listeners are told first.
    if (parameter >= 0 && mSelectedModulator >= 0)
    {
        mSelectedModulator = -1;
        _notifyModulatorChanged();
    }

    if (parameter != mSelectedParameter || _selectionBoundsAreEmpty())
    {
        mSelectedParameter = parameter;
        mSelectionBounds = bounds;

        auto parameterBounds = second;
        // For example, bounds with y 40 and height 20 give parameter bounds at y 40, height 20,
        // with x and width from `second`. A negative height becomes 0.
        parameterBounds.setY (juce::jmin (bounds.getY(), bounds.getBottom()));
        parameterBounds.setHeight (juce::jmax (0.0f, bounds.getHeight()));
        mParameterBounds = parameterBounds;

        // The outline belongs to a modulator selection, so it goes when a parameter is selected.
        mModulatorOutline.clear();
        _notifyParameterChanged();
    }
}

void ZRTModulationMatrixState::_notifyModulatorChanged()
{
    mListeners.callOnMessageThread ([] (Listener* listener) { listener->selectedModulatorChanged(); });
}

void ZRTModulationMatrixState::_notifyParameterChanged()
{
    mListeners.callOnMessageThread ([] (Listener* listener) { listener->selectedParameterChanged(); });
}
