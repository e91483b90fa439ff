#pragma once

#include "parameters/ZRTSafeListenerList.h"
#include "core/ZRTProcessorAccess.h"

#include <juce_graphics/juce_graphics.h>

/** The selection of the modulation matrix: either one modulator (with its control's bounds and
    outline) or one parameter (with its bounds); selecting one clears the other. Owned by the
    modulation manager.

    Message thread only; listeners are told on the message thread, at once. Allocates when it
    copies an outline. */
class ZRTModulationMatrixState : public ZRTProcessorAccess
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void selectedModulatorChanged() = 0;
        virtual void selectedParameterChanged() = 0;
    };

    explicit ZRTModulationMatrixState (ZRTProcessorInterface* processorInterface);
    ~ZRTModulationMatrixState();

    /** Selects a modulator (-1 clears): a selected parameter is cleared first (when `modulator`
        is 0 or more); the selection is stored and announced when the modulator differs or the
        stored bounds are empty. */
    void setSelectedModulator (int modulator, const juce::Rectangle<float>& bounds, const juce::Path& outline);

    /** Selects a parameter (-1 clears): a selected modulator is cleared first (when `parameter`
        is 0 or more); the selection is stored and announced when the parameter differs or the
        stored bounds are empty. The parameter bounds take `second`'s horizontal extent and
        `bounds`' vertical extent. */
    void setSelectedParameter (int parameter, const juce::Rectangle<float>& bounds, const juce::Rectangle<float>& second);

    int getSelectedModulator() const noexcept { return mSelectedModulator; }
    int getSelectedParameter() const noexcept { return mSelectedParameter; }
    const juce::Rectangle<float>& getSelectionBounds() const noexcept { return mSelectionBounds; }
    const juce::Path& getModulatorOutline() const noexcept { return mModulatorOutline; }
    const juce::Rectangle<float>& getParameterBounds() const noexcept { return mParameterBounds; }

    void addListener (Listener* listener) { mListeners.add (listener); }
    void removeListener (Listener* listener) { mListeners.remove (listener); }

private:
    bool _selectionBoundsAreEmpty() const noexcept;
    void _notifyModulatorChanged();
    void _notifyParameterChanged();

    int mSelectedModulator = -1;
    int mSelectedParameter = -1;
    juce::Rectangle<float> mSelectionBounds;
    juce::Path mModulatorOutline;
    juce::Rectangle<float> mParameterBounds;
    ZRTSafeListenerList<Listener> mListeners;

    JUCE_DECLARE_NON_COPYABLE (ZRTModulationMatrixState)
};
