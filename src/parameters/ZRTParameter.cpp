/*
 * Implements a host parameter whose normalised value is held in an atomic and read through one of
 * several value mappings, chosen by an atomic index. Each setter stores the sanitised value,
 * raises the parameter's recompute flag and the shared change count, then notifies listeners. On
 * the message thread listeners are called at once; elsewhere the change is OR-ed into pending
 * bits, which a message-thread timer drains while listeners exist. A ScopedNotificationHold on the
 * current thread queues up to eight listener and host notifications and replays them in order when
 * it ends. The audio thread reads the value through a linear ramp, and mapping switches can carry
 * the mapped value across units.
 */
#include "parameters/ZRTParameter.h"

#include "parameters/ZRTParameterMappingConversion.h"
#include "parameters/ZRTSafeListenerList.h"
#include "ui/foundation/ZRTGraphicHelpers.h"

#include <cmath>
#include <limits>
#include <utility>

namespace
{
/** Float comparison of ramp targets: equal within the smallest normal float, or within float
    epsilon of the larger magnitude; non-finite values compare exactly. */
bool targetsAreEqual (float a, float b) noexcept
{
    // NaN equals nothing here, so a NaN target always counts as changed; an infinity equals only
    // the same infinity.
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    // Example: 0.5 and the next float above it differ by about 6e-8, which equals epsilon times
    // 0.5, so they compare equal.
    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
        || difference <= std::numeric_limits<float>::epsilon() * juce::jmax (std::abs (a), std::abs (b));
}

bool isOnMessageThread() noexcept
{
    // This is false when no message manager exists, so such calls take the pending path.
    return juce::MessageManager::existsAndIsCurrentThread();
}

/** How often the message thread looks for changes made on other threads while the parameter
    has listeners. */
constexpr int pendingPollIntervalMs = 15;
} // namespace

//==============================================================================
/** Delivers on the message thread what other threads only marked. Runs while the parameter has
    listeners; stopped in the parameter's destructor, so nothing arrives after it is gone. */
class ZRTParameter::PendingNotifier : private juce::Timer
{
public:
    explicit PendingNotifier (ZRTParameter& owner) : mOwner (owner) {}
    // Stopping here ensures that no callback reaches an owner that is being destroyed.
    ~PendingNotifier() override { stopTimer(); }

    // The guard keeps a second listener from restarting the timer's period.
    void ensureRunning()
    {
        if (! isTimerRunning())
            startTimer (pendingPollIntervalMs);
    }

    void stop() { stopTimer(); }

private:
    // Runs on the message thread, so the listener calls made by deliver keep the message-thread
    // rule.
    void timerCallback() override { mOwner.deliverPending(); }

    ZRTParameter& mOwner;
};

//==============================================================================
ZRTParameter::ZRTParameter (ZRTProcessorInterface* processorInterface, int tableIndex, ZRTParamInfo paramInfo)
    : juce::AudioProcessorParameterWithID (juce::ParameterID (paramInfo.identifier, paramInfo.versionHint),
                                           paramInfo.hostName,
                                           juce::AudioProcessorParameterWithIDAttributes()
                                               .withLabel ({})
                                               .withCategory (juce::AudioProcessorParameter::genericParameter)
                                               .withMeta (false)
                                               .withAutomatable (true)
                                               .withInverted (false)),
      ZRTProcessorAccess (processorInterface),
      mParameterIndex (tableIndex),
      mParamInfo (std::move (paramInfo)),
      mListeners (std::make_unique<ZRTSafeListenerList<Listener>>()),
      mPendingNotifier (std::make_unique<PendingNotifier> (*this)),
      mMappingConversion (std::make_unique<ZRTParameterMappingConversion> (this))
{
    // A table row always has a mapping; an empty description still gets one, so that every
    // reader may rely on an active mapping.
    if (mParamInfo.mappings.isEmpty())
        mParamInfo.mappings.add (Mapping {});

    // There is one default position per mapping, in mapping order, so convertNormalisedToMapped
    // can index it with the same clamped mapping index.
    for (const auto& mapping : mParamInfo.mappings)
        mDefaultPositions.add (mapping.getDefaultNormalised());

    // An out-of-range default mapping index from the table is clamped rather than rejected.
    mActiveMapping.store (limitMappingIndex (mParamInfo.defaultMapping));
    // Set after the mapping index, because the default depends on which mapping is active.
    mValue.store (getActiveMapping().getDefaultNormalised());
}

ZRTParameter::~ZRTParameter()
{
    // The notifier goes first, so no timer tick can call deliver while the listener list is being
    // destroyed.
    mPendingNotifier.reset();
    mMappingConversion.reset();
    mListeners.reset();
}

//==============================================================================
float ZRTParameter::getValue() const
{
    return mValue.load (std::memory_order_relaxed);
}

void ZRTParameter::setValue (float newValue)
{
    // Host writes take the same path, so they notify listeners but are never echoed back to the
    // host.
    setValueIgnoringListener (newValue, nullptr);
}

float ZRTParameter::getDefaultValue() const
{
    // Follows the active mapping, so the default the host sees changes when the mapping switches.
    return getActiveMapping().getDefaultNormalised();
}

int ZRTParameter::getNumSteps() const
{
    // Example: a range of 0..10 with interval 0.5 gives 10 / 0.5 + 1 = 21 steps. A continuous
    // range uses the host's default count.
    const auto& range = getActiveMapping().range;
    if (range.interval > 0.0)
        return static_cast<int> ((range.end - range.start) / range.interval + 1.0);
    return juce::AudioProcessor::getDefaultNumParameterSteps();
}

juce::String ZRTParameter::getText (float normalisedValue, int) const
{
    const auto& mapping = getActiveMapping();
    // NaN is shown as the default, and values outside 0..1 are shown as the range ends.
    const auto normalised = sanitiseNormalised (normalisedValue);
    const auto value = static_cast<float> (mapping.range.convertFrom0to1 (static_cast<double> (normalised)));
    // Without a formatter the plain float text is used.
    const auto text = mapping.valueToText ? mapping.valueToText (value, true) : juce::String (value);
    return ZRTGraphicHelpers::getEscapedMusicNoteString (text);
}

float ZRTParameter::getValueForText (const juce::String& text) const
{
    return findValueForText (text).value_or (getValue());
}

std::optional<float> ZRTParameter::findValueForText (const juce::String& text) const
{
    const auto& mapping = getActiveMapping();
    if (! mapping.textToValue)
        return std::nullopt;

    const auto mapped = mapping.textToValue (text);
    if (! mapped)
        return std::nullopt;

    // Non-finite results fall back to the default inside the mapping's helpers.
    const auto snapped = mapping.snap (static_cast<double> (*mapped));
    // Snapping in mapped units before normalising keeps the result on the mapping's grid.
    return static_cast<float> (mapping.toNormalised (snapped));
}

//==============================================================================
float ZRTParameter::sanitiseNormalised (float value) const noexcept
{
    // NaN lands on the active default rather than on either end of the range.
    if (std::isnan (value))
        return getActiveMapping().getDefaultNormalised();
    // Infinities become 0 or 1.
    return juce::jlimit (0.0f, 1.0f, value);
}

void ZRTParameter::storeValue (float newValue) noexcept
{
    mValue.store (sanitiseNormalised (newValue), std::memory_order_relaxed);
    // The flag is raised after the store and with release order, so a node that consumes it sees
    // the new value.
    markValueChanged();
}

void ZRTParameter::setValueIgnoringListener (float newValue, Listener*)
{
    storeValue (newValue);
    // The store comes before the notification, so a listener that calls getValue reads the new
    // value.
    notify (pendingValue);
}

void ZRTParameter::setMappedValueIgnoringListenerNotifyingHost (float mappedValue, Listener* listener)
{
    const auto normalised = convertMappedToNormalised (mappedValue);
    setValueIgnoringListener (normalised, listener);
    // The host gets the stored value, not the argument, so it sees the snapped and limited
    // normalised value.
    tellHost (getValue());
}

void ZRTParameter::tellHost (float normalisedValue)
{
    // Under a hold on this thread the host value is queued and replayed when the hold ends.
    if (! holdsBack ({ true, 0, normalisedValue }))
        sendValueChangedMessageToListeners (normalisedValue);
}

bool ZRTParameter::holdsBack (const HeldNotification& notification) noexcept
{
    // A relaxed load is enough: only the holding thread's own id can match, and that thread wrote
    // it.
    const auto holder = mHoldingThread.load (std::memory_order_relaxed);

    // A full list (a hold around more changes than it was made for) lets the rest through.
    if (holder == nullptr || holder != juce::Thread::getCurrentThreadId() || mNumHeld == mHeld.size())
        return false;

    // Only the holding thread touches mHeld and mNumHeld, so no lock is needed.
    mHeld[mNumHeld++] = notification;
    return true;
}

ZRTParameter::ScopedNotificationHold::ScopedNotificationHold (ZRTParameter& parameter) : mParameter (parameter)
{
    // Only one hold at a time per parameter; the count restarts at zero for each hold.
    jassert (parameter.mHoldingThread.load() == nullptr);
    parameter.mNumHeld = 0;
    parameter.mHoldingThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
}

ZRTParameter::ScopedNotificationHold::~ScopedNotificationHold()
{
    auto& parameter = mParameter;
    // Cleared before the replay, so replayed calls pass through holdsBack instead of being queued
    // again.
    parameter.mHoldingThread.store (nullptr, std::memory_order_relaxed);

    // Copied first: a listener may change the parameter again, which is then told at once.
    const auto held = parameter.mHeld;
    const auto count = std::exchange (parameter.mNumHeld, std::size_t { 0 });

    // Replays in arrival order. Listener bits go through notify again, so on any other thread they
    // become pending bits.
    for (std::size_t i = 0; i < count; ++i)
    {
        if (held[i].toHost)
            parameter.tellHost (held[i].value);
        else
            parameter.notify (held[i].bits);
    }
}

//==============================================================================
void ZRTParameter::notify (unsigned int bits)
{
    // The hold is checked before the thread, so a held change is never delivered early, even on
    // the message thread.
    if (holdsBack ({ false, bits, 0.0f }))
        return;

    // On the message thread listeners are called synchronously, before notify returns.
    if (isOnMessageThread())
    {
        deliver (bits);
        return;
    }

    // Host and audio threads only mark; the message thread's poll delivers, merging repeats.
    mPendingNotifications.fetch_or (bits, std::memory_order_release);
}

void ZRTParameter::deliverPending()
{
    // Takes and clears all bits in one step, so any number of value changes since the last tick
    // become one parameterChanged. Bits marked after the exchange wait for the next tick.
    const auto bits = mPendingNotifications.exchange (0, std::memory_order_acq_rel);
    if (bits != 0)
        deliver (bits);
}

void ZRTParameter::deliver (unsigned int bits)
{
    // Copied so that each lambda captures the identifier by value.
    const auto identifier = paramID;

    // The order is fixed (value, then mapping, then lock) whatever order the bits were marked in.
    if ((bits & pendingValue) != 0)
        mListeners->callExcludingOnMessageThread (nullptr, [identifier] (Listener* l) { l->parameterChanged (identifier); }, true);
    if ((bits & pendingMapping) != 0)
        mListeners->callExcludingOnMessageThread (nullptr, [identifier] (Listener* l) { l->parameterMappingChanged (identifier); }, true);
    if ((bits & pendingLock) != 0)
        mListeners->callExcludingOnMessageThread (nullptr, [identifier] (Listener* l) { l->lockStateChanged (identifier); }, true);
}

void ZRTParameter::addListener (Listener* listener)
{
    // A null listener is ignored and does not start the poll.
    if (listener == nullptr)
        return;

    mListeners->add (listener);
    // The poll starts with the first listener. Bits marked earlier off the message thread are
    // delivered at its first tick.
    mPendingNotifier->ensureRunning();
}

void ZRTParameter::removeListener (Listener* listener)
{
    mListeners->remove (listener);

    // With no listeners left the timer stops and pending bits are dropped, so a later listener
    // does not get stale changes.
    if (mListeners->isEmpty())
    {
        mPendingNotifier->stop();
        mPendingNotifications.store (0, std::memory_order_relaxed);
    }
}

void ZRTParameter::sendLockStateChangedMessage()
{
    // Off the message thread this becomes a pending bit delivered by the poll.
    notify (pendingLock);
}

void ZRTParameter::sendModulatorConnectionChangedMessage (int modulatorIndex)
{
    const auto identifier = paramID;
    // Called directly rather than through notify, so it is neither held by a
    // ScopedNotificationHold nor turned into pending bits, and it can carry the modulator index.
    mListeners->callExcludingOnMessageThread (nullptr,
                                              [identifier, modulatorIndex] (Listener* l) { l->modulatorConnectionChanged (identifier, modulatorIndex); },
                                              true);
    // Marking the value changed makes the node recompute even though the value itself did not
    // move.
    markValueChanged();
}

//==============================================================================
double ZRTParameter::getTempoForConversion() const
{
    // Falls back to 120 bpm when there is no processor, or when the last tempo is zero, negative
    // or not finite.
    if (mProcessorInterface != nullptr)
    {
        const auto bpm = static_cast<double> (mProcessorInterface->getLastBPM());
        if (std::isfinite (bpm) && bpm > 0.0)
            return bpm;
    }
    return 120.0;
}

void ZRTParameter::setCurrentMappingSkipModel (int mappingIndex)
{
    auto& conversion = *mMappingConversion;
    // Clamped to the existing mappings, so -1 selects the first mapping and a large index the
    // last.
    const auto index = juce::jlimit (0, getNumMappings() - 1, mappingIndex);
    const auto previousIndex = getActiveMappingIndex();

    // Re-selecting the active mapping only refreshes the recorded name, so a later switch converts
    // from it.
    if (index == previousIndex)
    {
        conversion.mPreviousMappingName = getActiveMapping().name;
        return;
    }

    const auto& newMapping = getMapping (index);
    // Read before the switch, because the mapped value depends on the active mapping.
    const auto oldMappedValue = getMappedValue();

    // The index is published before listeners hear pendingMapping, so they read the new mapping.
    mActiveMapping.store (index, std::memory_order_release);
    noteChange();
    notify (pendingMapping);

    // Without conversion the normalised position is kept. Example: a value at 0.25 stays at 0.25
    // of the new mapping's range, re-snapped to its grid.
    if (! getConvertOnMappingSwitch())
    {
        const auto carried = static_cast<float> (newMapping.toMapped (static_cast<double> (getValue())));
        setMappedValueIgnoringListenerNotifyingHost (carried, nullptr);
        conversion.mPreviousMappingName = newMapping.name;
        conversion.mPreviousMappedValue = carried;
    }
    else
    {
        // With conversion, the record first holds the value in the old mapping's units.
        conversion.mPreviousMappedValue = oldMappedValue;

        // The same name as the recorded mapping means the value and its position stay as they are.
        if (conversion.mPreviousMappingName == newMapping.name)
        {
            // Nothing to convert.
        }
        else if (conversion.mPreviousMappingName.isEmpty())
        {
            // With no mapping recorded yet there is nothing to convert from. The value keeps its
            // normalised position, and the record takes the old value snapped to the new grid.
            conversion.mPreviousMappingName = newMapping.name;
            conversion.mPreviousMappedValue = static_cast<float> (newMapping.snap (static_cast<double> (oldMappedValue)));
        }
        else
        {
            // Conversion runs only when the helper knows both mapping names. The tempo feeds
            // conversions that depend on it.
            const auto bothSupported = ZRTParameterMappingConversion::isMappingSupported (conversion.mPreviousMappingName)
                                    && ZRTParameterMappingConversion::isMappingSupported (newMapping.name);
            const auto converted = bothSupported
                                       ? ZRTParameterMappingConversion::convert (conversion.mPreviousMappingName,
                                                                                 static_cast<double> (conversion.mPreviousMappedValue),
                                                                                 newMapping.name, getTempoForConversion())
                                       : std::optional<double> {};

            // When no conversion result exists, the normalised position is kept, as in the
            // unconverted case.
            const auto newMappedValue = converted.has_value()
                                            ? static_cast<float> (newMapping.snap (*converted))
                                            : static_cast<float> (newMapping.toMapped (static_cast<double> (getValue())));

            // The host is told, because the normalised value moves with the conversion.
            setMappedValueIgnoringListenerNotifyingHost (newMappedValue, nullptr);
            conversion.mPreviousMappingName = newMapping.name;
            conversion.mPreviousMappedValue = newMappedValue;
        }
    }

    // The ramp jumps to the new value at the next audio read instead of gliding across units.
    requestSmoothingReset();
}

//==============================================================================
void ZRTParameter::setSmoothingLength (int numSteps) noexcept
{
    // Negative lengths become 0, which makes every later change jump.
    mSmoothingLength.store (juce::jmax (0, numSteps), std::memory_order_relaxed);
    requestSmoothingReset();
}

void ZRTParameter::requestSmoothingReset() noexcept
{
    // The flag is set before the change count moves, so an audio thread that sees the new count
    // also sees the request.
    mSmoothingResetRequested.store (true, std::memory_order_release);
    noteChange();
}

float ZRTParameter::advanceRamp (int numSamples) noexcept
{
    const auto target = mValue.load (std::memory_order_relaxed);

    // A plain load first: the exchange is a locked instruction, paid by every parameter in every
    // chunk, and a reset is rarely pending.
    if (mSmoothingResetRequested.load (std::memory_order_acquire)
        && mSmoothingResetRequested.exchange (false, std::memory_order_acq_rel))
    {
        // A reset lands the ramp on the target at once and drops any remaining steps.
        mRamp.current = target;
        mRamp.target = target;
        mRamp.stepsLeft = 0;
        mRamp.step = 0.0f;
    }
    else if (! targetsAreEqual (target, mRamp.target))
    {
        // A new target restarts the ramp from its present position over the full length. Example:
        // current 0.2, target 0.6 and length 100 give a step of 0.004.
        const auto length = mSmoothingLength.load (std::memory_order_relaxed);
        mRamp.target = target;

        if (length <= 0)
        {
            mRamp.current = target;
            mRamp.stepsLeft = 0;
        }
        else
        {
            mRamp.stepsLeft = length;
            mRamp.step = (target - mRamp.current) / static_cast<float> (length);
        }
    }

    // A negative sample count advances nothing. Example: 40 samples with 100 steps left leaves 60
    // steps and moves 40 steps.
    if (numSamples < mRamp.stepsLeft)
    {
        mRamp.stepsLeft -= juce::jmax (0, numSamples);
        mRamp.current += mRamp.step * static_cast<float> (juce::jmax (0, numSamples));
    }
    else
    {
        // Reaching or passing the end lands exactly on the target, so summed float steps leave no
        // drift.
        mRamp.current = mRamp.target;
        mRamp.stepsLeft = 0;
    }

    return mRamp.current;
}

float ZRTParameter::getNextSmoothMappedValue (int numSamples) noexcept
{
    // The smooth normalised position goes through the active mapping's grid, so the mapped value
    // can move in grid steps while the ramp moves smoothly.
    return convertNormalisedToMapped (advanceSmoothing (numSamples));
}

//==============================================================================
const Mapping& ZRTParameter::getActiveMapping() const noexcept
{
    return getMapping (getActiveMappingIndex());
}

const Mapping& ZRTParameter::getMapping (int mappingIndex) const noexcept
{
    // The constructor keeps at least one mapping, so the clamped index always names an existing
    // row.
    return mParamInfo.mappings.getReference (limitMappingIndex (mappingIndex));
}

int ZRTParameter::limitMappingIndex (int mappingIndex) const noexcept
{
    return juce::jlimit (0, mParamInfo.mappings.size() - 1, mappingIndex);
}

float ZRTParameter::getMappedValue() const noexcept
{
    return convertNormalisedToMapped (getValue());
}

float ZRTParameter::convertNormalisedToMapped (float normalisedValue) const noexcept
{
    // The index is loaded once and used for both the mapping and its default position, so both
    // come from the same row even if a switch happens meanwhile.
    const auto index = limitMappingIndex (getActiveMappingIndex());
    return static_cast<float> (mParamInfo.mappings.getReference (index).toMapped (static_cast<double> (normalisedValue),
                                                                                   mDefaultPositions.getUnchecked (index)));
}

float ZRTParameter::convertMappedToNormalised (float mappedValue) const noexcept
{
    const auto& mapping = getActiveMapping();
    // Snapping before normalising moves a value between grid points onto a grid point first.
    return static_cast<float> (mapping.toNormalised (mapping.snap (static_cast<double> (mappedValue))));
}
