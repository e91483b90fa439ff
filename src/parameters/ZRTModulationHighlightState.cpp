/*
 * Holds which modulator the modulation controls highlight, which one is second-highlighted and
 * which one was last selected, each -1 for none. Every change ends in _notifyListeners, which
 * calls each registered listener on the message thread. Listeners register themselves with this
 * state at construction and unregister at destruction. They find the state through the processor
 * interface and its modulation manager, so a listener built while no manager exists is never
 * registered.
 */
#include "parameters/ZRTModulationHighlightState.h"

#include "parameters/ZRTModulationManager.h"

namespace
{
// Yields null when either the interface or its manager is missing, so both listener ends below
// skip quietly.
ZRTModulationHighlightState* highlightStateOf (ZRTProcessorInterface* processorInterface)
{
    auto* manager = processorInterface != nullptr ? processorInterface->getModulationManager() : nullptr;
    return manager != nullptr ? manager->getHighlightState() : nullptr;
}
} // namespace

ZRTModulationHighlightState::Listener::Listener (ZRTProcessorInterface* processorInterface)
    : mProcessorInterface (processorInterface)
{
    if (auto* state = highlightStateOf (mProcessorInterface))
        state->addListener (this);
}

// Looks the state up again instead of keeping a pointer, so a state the manager has already
// released is not touched.
ZRTModulationHighlightState::Listener::~Listener()
{
    if (auto* state = highlightStateOf (mProcessorInterface))
        state->removeListener (this);
}

//==============================================================================
ZRTModulationHighlightState::ZRTModulationHighlightState (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface)
{
}

ZRTModulationHighlightState::~ZRTModulationHighlightState() = default;

void ZRTModulationHighlightState::setSelectedModulator (int modulator)
{
    // Returns early only when both fields already equal `modulator`. For example, highlighted -1
    // and selected 3: selecting 3 still sets the highlight and notifies.
    if (mHighlightedModulator == modulator && mSelectedModulator == modulator)
        return;

    mHighlightedModulator = modulator;
    mSelectedModulator = modulator;
    _notifyListeners();
}

void ZRTModulationHighlightState::unhighlightModulator (int)
{
    mHighlightedModulator = -1;
    _notifyListeners();
}

// The selected modulator is left alone, and listeners are told even when neither field matched.
void ZRTModulationHighlightState::sanitizeModulationHighlightState (int modulator)
{
    if (mHighlightedModulator == modulator)
        mHighlightedModulator = -1;

    if (mSecondaryHighlight == modulator)
        mSecondaryHighlight = -1;

    _notifyListeners();
}

void ZRTModulationHighlightState::resetToDefaultHighlight()
{
    mHighlightedModulator = -1;
    // No member of this class writes mDefaultModulator, so with its initial -1 this also clears
    // the second highlight.
    mSecondaryHighlight = mDefaultModulator;
    _notifyListeners();
}

void ZRTModulationHighlightState::_notifyListeners()
{
    mListeners.callOnMessageThread ([] (Listener* listener) { listener->modulatorsHighlightStateChanged(); });
}
