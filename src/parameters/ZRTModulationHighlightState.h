#pragma once

#include "parameters/ZRTSafeListenerList.h"
#include "core/ZRTProcessorAccess.h"

/** Which modulator the editor's modulation controls highlight and which one was last selected,
    so that knobs, modulation sliders, lines and rings agree without knowing one another.
    Owned by the modulation manager.

    Message thread only (reads and writes); listeners are told on the message thread, at once. */
class ZRTModulationHighlightState : public ZRTProcessorAccess
{
public:
    /** Adds itself to the instance's highlight state when built and removes itself when
        destroyed (nothing happens while the instance has no modulation manager). */
    class Listener
    {
    public:
        explicit Listener (ZRTProcessorInterface* processorInterface);
        virtual ~Listener();

        virtual void modulatorsHighlightStateChanged() = 0;

    protected:
        ZRTProcessorInterface* mProcessorInterface = nullptr;

    private:
        JUCE_DECLARE_NON_COPYABLE (Listener)
    };

    explicit ZRTModulationHighlightState (ZRTProcessorInterface* processorInterface);
    ~ZRTModulationHighlightState();

    /** Highlights and selects `modulator`; notifies only when either of the two changes. */
    void setSelectedModulator (int modulator);
    /** Clears the highlight (whatever the argument) and notifies. */
    void unhighlightModulator (int modulator);
    /** Clears the highlight and the second highlight where they name `modulator`; always
        notifies. Called when a connection of that modulator goes away. */
    void sanitizeModulationHighlightState (int modulator);
    /** Clears the highlight, puts the default modulator in the second highlight and notifies.
        The selected modulator is kept. Called after a preset load. */
    void resetToDefaultHighlight();

    int getHighlightedModulator() const noexcept { return mHighlightedModulator; }
    int getSecondaryHighlight() const noexcept { return mSecondaryHighlight; }
    /** The modulator last selected (-1 none). */
    int getSelectedModulator() const noexcept { return mSelectedModulator; }
    /** For readers that need a modulator: the selected one, or the default when none is. */
    int getSelectedModulatorOrDefault() const noexcept { return mSelectedModulator >= 0 ? mSelectedModulator : mDefaultModulator; }
    int getDefaultModulator() const noexcept { return mDefaultModulator; }

    /** Adds a listener once; message thread. */
    void addListener (Listener* listener) { mListeners.add (listener); }
    void removeListener (Listener* listener) { mListeners.remove (listener); }

private:
    void _notifyListeners();

    int mHighlightedModulator = -1;
    int mSecondaryHighlight = -1;
    int mSelectedModulator = -1;
    int mDefaultModulator = -1; // nothing in this product changes it
    ZRTSafeListenerList<Listener> mListeners;

    JUCE_DECLARE_NON_COPYABLE (ZRTModulationHighlightState)
};
