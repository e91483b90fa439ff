/*
 * Collects usage activity into a per-instance session funnel and sends usage events. Push calls
 * made off the message thread only add to atomic counters and stamp the latest activity time.
 * `_handOverPending` swaps those counters to zero and replays them into the funnel. It runs from
 * the timer every kHandOverIntervalMs, or at the next push on the message thread.
 * `_getSessionFunnel` creates the funnel lazily when the session is new. `sendEvent` adds
 * installation facts to the payload and either queues a request or, when leaving or when
 * background work has stopped, keeps the event on disk. A later instance's timer sends kept events
 * once `sendKeptEvents` has set a due time and it has passed.
 */
#include "services/ZRTAnalyticsManager.h"

#include "core/ZRTLogger.h"
#include "core/ZRTMessageNames.h"
#include "core/ZRTThreadPoolManagerInterface.h"
#include "core/ZRTVersion.h"
#include "core/ZRTVersionHelpers.h"
#include "parameters/ZRTSessionInfo.h"
#include "platform/ZRTSystemInfo.h"
#include "presets/ZRTCurrentPresetInfo.h"
#include "presets/ZRTPresetManagerInterface.h"
#include "services/ZRTAuthenticationManager.h"
#include "services/ZRTEventRequest.h"
#include "services/ZRTKeptEventsJob.h"
#include "services/ZRTPendingEvents.h"
#include "services/ZRTRequestManagerInterface.h"
#include "services/ZRTServiceEndpoints.h"
#include "shell/ZRTProcessorSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
bool isMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

/** The message thread, or a thread that holds it still (a host destroying the instance from
    its own thread): either may touch what otherwise only the message thread touches. */
bool mayActForMessageThread()
{
    // Besides the message thread itself, a thread holding the message manager lock also counts,
    // and so does any thread when no message manager exists.
    if (isMessageThread())
        return true;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager();
}

std::string toStd (const juce::String& text)
{
    return text.toStdString();
}
} // namespace

ZRTAnalyticsManager::ZRTAnalyticsManager (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface),
      ZRTMessageListener (processorInterface),
      mCache (nlohmann::json::object ({ { "last_panel_opened", "" }, { "last_view_opened", "" } }))
{
    // Subscribes only when a message manager interface exists; without it, `messageReceived` never
    // sees preset validations.
    if (processorInterface != nullptr && processorInterface->getMessageManagerInterface() != nullptr)
        listenToMessage (ZRTMessageNames::PresetLoadStateValidations);

    if (auto* processor = processorInterface != nullptr ? processorInterface->getProcessor() : nullptr)
    {
        for (auto* parameter : processor->getParameters())
        {
            parameter->addListener (this);
            // Each parameter is recorded so that the destructor removes the listener from exactly
            // the parameters it was added to.
            mListenedParameters.add (parameter);
        }
    }

    // The timer drives both the hand-over of off-thread activity and the delayed sending of kept
    // events.
    startTimer (kHandOverIntervalMs);
}

ZRTAnalyticsManager::~ZRTAnalyticsManager()
{
    stopTimer();
    // Releasing the token first makes every call queued by `pushClickEvent` or
    // `completeSessionFunnel` find its weak pointer expired and skip this object.
    mAliveToken.reset();

    for (auto* parameter : mListenedParameters)
        parameter->removeListener (this);

    mListenedParameters.clear();

    // Leaving without completing: no end event (the processor completes it before this).
    mFunnel.reset();
    mCache = nlohmann::json();
}

juce::int64 ZRTAnalyticsManager::now() const noexcept
{
    // Wall-clock milliseconds plus the shared offset, which only `advanceClockForTesting` changes;
    // a relaxed load suffices because nothing else is ordered by it.
    return ZRTFunnelBase::systemNowMs() + mClockOffsetMs->load (std::memory_order_relaxed);
}

void ZRTAnalyticsManager::_log (ZRTLogLevel level, const juce::String& text)
{
    // Prefers the processor's own logger; falls back to the static logger when there is no
    // processor interface or it returns no logger.
    if (auto* logger = mProcessorInterface != nullptr ? mProcessorInterface->getLogger() : nullptr)
        logger->writeToLog (text, level);
    else
        ZRTLogger::writeToLogStatic (text, level);
}

//==============================================================================
void ZRTAnalyticsManager::timerCallback()
{
    // Hand-over runs first, so pending activity reaches the funnel before any kept events are sent
    // on the same tick.
    _handOverPending (true);
    _sendKeptEventsIfDue();
}

void ZRTAnalyticsManager::_notePendingActivity (juce::int64 atMs) noexcept
{
    auto previous = mPendingActivityMs.load (std::memory_order_relaxed);

    // This is a lock-free maximum, and `compare_exchange_weak` reloads `previous` on failure. For
    // example, if 1000 is stored, a push of 1200 stores 1200, while a push of 900 leaves 1000, so
    // concurrent pushes keep the newest stamp.
    while (previous < atMs && ! mPendingActivityMs.compare_exchange_weak (previous, atMs, std::memory_order_relaxed))
    {
    }

    // The release store follows the counter updates and pairs with the `acq_rel` exchange in
    // `_handOverPending`, so the message thread sees the counts once it sees the flag.
    mHasPending.store (true, std::memory_order_release);
}

juce::int64 ZRTAnalyticsManager::_toNanoseconds (float seconds, bool& clamped) noexcept
{
    clamped = false;

    // NaN, infinities and negatives give -1, so callers can tell a rejected duration from zero;
    // exactly 0 seconds passes and yields 0.
    if (! std::isfinite (seconds) || seconds < 0.0f)
        return -1;

    if (seconds > kMaxSecondsPerPush)
    {
        clamped = true;
        seconds = kMaxSecondsPerPush;
    }

    // The value is rounded through double to keep precision. For example, 0.5 s gives 500000000,
    // and the cap of 3600 s gives 3600000000000, well inside int64.
    return static_cast<juce::int64> (std::llround (static_cast<double> (seconds) * 1.0e9));
}

void ZRTAnalyticsManager::_handOverPending (bool mayStartFunnel)
{
    // The flag is cleared before the counters are read. A push racing with this sets it again, so
    // its counts are taken at the next hand-over rather than lost.
    if (! mHasPending.exchange (false, std::memory_order_acq_rel))
        return;

    // Every counter is swapped to zero here. The counts are consumed even when the early returns
    // below leave no funnel to receive them.
    const auto activityMs = mPendingActivityMs.exchange (0);
    const auto audioNs = mPendingAudioNs.exchange (0);
    const auto ignored = mIgnoredDurations.exchange (0);
    const auto clamped = mClampedDurations.exchange (0);

    std::array<juce::int64, kNumEventSlots> events {};
    std::array<juce::int64, kNumEditSlots> edits {};

    for (size_t i = 0; i < events.size(); ++i)
        events[i] = mPendingEvents[i].exchange (0);

    for (size_t i = 0; i < edits.size(); ++i)
        edits[i] = mPendingEdits[i].exchange (0);

    if (ignored > 0)
        _log (ZRTLogLevel::Warn, "analytics: ignored " + juce::String (ignored)
                                     + " audio duration(s) that were not finite or negative");

    if (clamped > 0)
        _log (ZRTLogLevel::Warn, "analytics: clamped " + juce::String (clamped) + " audio duration(s) to "
                                     + juce::String (kMaxSecondsPerPush) + " s");

    // Only real activity may start a funnel; rejected durations are not activity.
    if (activityMs <= 0)
        return;

    // `completeSessionFunnel` passes false, so counts handed over while completing only reach an
    // already running funnel and never start a new one.
    const auto funnel = mayStartFunnel ? _getSessionFunnel() : mFunnel;

    if (funnel == nullptr)
        return;

    // The funnel is given the latest off-thread stamp, not the hand-over time, so it sees when the
    // activity actually happened.
    funnel->noteActivity (activityMs);

    // Every slot is passed, zero counts included. With ZRTEventType numbered 0, 2 and 4 to 7,
    // slots 1 and 3 match no named enumerator.
    for (size_t i = 0; i < events.size(); ++i)
        funnel->addSessionEvent (static_cast<ZRTEventType> (i), events[i]);

    for (size_t i = 0; i < edits.size(); ++i)
        funnel->addEdit (static_cast<ZRTCreationEditType> (i), edits[i]);

    // The audio context is sampled at hand-over time, not when the audio thread pushed the
    // duration.
    if (audioNs > 0)
        funnel->addAudio (_currentAudioContext(), audioNs);
}

std::shared_ptr<ZRTNewSessionFunnel> ZRTAnalyticsManager::_getSessionFunnel()
{
    jassert (mayActForMessageThread());

    // An existing funnel is always returned. Once leaving, no new funnel is started and null comes
    // back when none runs.
    if (mFunnel != nullptr || mLeaving)
        return mFunnel;

    auto* session = mProcessorInterface != nullptr ? mProcessorInterface->getSessionInfo() : nullptr;

    // Only a session flagged as new gets a funnel; `messageReceived` can clear that flag for
    // restored state.
    if (session == nullptr || ! session->isNewSession())
        return nullptr;

    // The clock captures the shared offset rather than `this`, so a funnel that outlives the
    // manager still reads a valid clock.
    auto funnel = std::make_shared<ZRTNewSessionFunnel> (mProcessorInterface, [offset = mClockOffsetMs]
    {
        return ZRTFunnelBase::systemNowMs() + offset->load (std::memory_order_relaxed);
    });
    funnel->setEntryPoint (ZRTFunnelEntryPoint::ProductOpened);
    funnel->setStartTime (now());

    // Held before it starts, so that anything the start triggers finds it running.
    mFunnel = funnel;
    funnel->_funnelStarted();
    return funnel;
}

ZRTNewSessionFunnel::AudioContext ZRTAnalyticsManager::_currentAudioContext()
{
    using Context = ZRTNewSessionFunnel::AudioContext;
    auto* processor = mProcessorInterface != nullptr ? mProcessorInterface->getProcessor() : nullptr;

    // No processor or no open editor means EditorClosed, whatever the cache holds.
    if (processor == nullptr || processor->getActiveEditor() == nullptr)
        return Context::EditorClosed;

    // When `audio_previewing` is missing, the result is EditorOpen. A non-boolean value also
    // counts as EditorOpen, but is logged once per manager through `mLoggedPreviewingType`.
    if (const auto found = mCache.find ("audio_previewing"); found != mCache.end())
    {
        if (found->is_boolean())
            return found->get<bool>() ? Context::Previewing : Context::EditorOpen;

        if (! mLoggedPreviewingType)
        {
            mLoggedPreviewingType = true;
            _log (ZRTLogLevel::Error, "analytics: cache entry audio_previewing is not a boolean ("
                                          + juce::String (found->type_name()) + "); counted as false");
        }
    }

    return Context::EditorOpen;
}

//==============================================================================
void ZRTAnalyticsManager::pushActiveAudioGenerated (float seconds)
{
    bool clamped = false;
    // The duration is converted once up front, so both thread paths apply the same rejection and
    // clamping.
    const auto nanoseconds = _toNanoseconds (seconds, clamped);

    if (! isMessageThread())
    {
        // Possibly the audio thread: atomics only.
        if (nanoseconds < 0)
        {
            // A rejected duration raises the flag so the message thread logs it. It adds no
            // activity stamp, so that hand-over never starts a funnel for it.
            mIgnoredDurations.fetch_add (1, std::memory_order_relaxed);
            mHasPending.store (true, std::memory_order_release);
            return;
        }

        if (clamped)
            mClampedDurations.fetch_add (1, std::memory_order_relaxed);

        mPendingAudioNs.fetch_add (nanoseconds, std::memory_order_relaxed);
        // `now()` is lock-free, which keeps this path free of allocation and locks.
        _notePendingActivity (now());
        return;
    }

    // Pending off-thread counts are folded in first, so the funnel receives them before this push.
    _handOverPending (true);

    if (nanoseconds < 0)
    {
        _log (ZRTLogLevel::Warn, "analytics: ignored an audio duration that is not finite or negative ("
                                     + juce::String (seconds) + ")");
        return;
    }

    if (clamped)
        _log (ZRTLogLevel::Warn, "analytics: clamped an audio duration of " + juce::String (seconds) + " s to "
                                     + juce::String (kMaxSecondsPerPush) + " s");

    // The funnel is null when the session is not new or the instance is leaving; the duration is
    // then dropped.
    const auto funnel = _getSessionFunnel();

    if (funnel == nullptr)
        return;

    funnel->noteActivity (now());
    funnel->addAudio (_currentAudioContext(), nanoseconds);
}

template <size_t NumSlots, typename Kind, typename AddToFunnel>
void ZRTAnalyticsManager::_pushCount (std::array<std::atomic<juce::int64>, NumSlots>& pending, Kind kind,
                                      AddToFunnel&& addToFunnel)
{
    if (! isMessageThread())
    {
        // Off the message thread, a kind whose value falls outside 0 to NumSlots-1 is not counted,
        // but it still stamps activity.
        const auto slot = static_cast<int> (kind);

        if (slot >= 0 && slot < static_cast<int> (NumSlots))
            pending[static_cast<size_t> (slot)].fetch_add (1, std::memory_order_relaxed);

        _notePendingActivity (now());
        return;
    }

    _handOverPending (true);

    // On the message thread the count goes straight into the funnel; with no funnel it is dropped.
    if (const auto funnel = _getSessionFunnel())
    {
        funnel->noteActivity (now());
        addToFunnel (*funnel);
    }
}

void ZRTAnalyticsManager::pushSessionEvent (ZRTEventType event)
{
    // ZRTEventType values go up to 7, so each named event fits one of the eight event slots.
    _pushCount (mPendingEvents, event, [event] (ZRTNewSessionFunnel& funnel) { funnel.addSessionEvent (event, 1); });
}

void ZRTAnalyticsManager::pushEditEvent (ZRTCreationEditType edit)
{
    // The four edit kinds, numbered 0 to 3, map one to one onto the four edit slots.
    _pushCount (mPendingEdits, edit, [edit] (ZRTNewSessionFunnel& funnel) { funnel.addEdit (edit, 1); });
}

void ZRTAnalyticsManager::pushClickEvent (std::string_view clickName, ZRTJsonWrap payload)
{
    if (! isMessageThread())
    {
        // Off the message thread the call is reposted. The name is copied because the
        // `string_view` may not outlive the caller, and the weak token makes the queued call do
        // nothing if the manager is gone.
        std::weak_ptr<int> alive = mAliveToken;
        juce::MessageManager::callAsync ([this, alive, name = std::string (clickName), payload = std::move (payload)]() mutable
        {
            if (alive.lock() != nullptr)
                pushClickEvent (name, std::move (payload));
        });
        return;
    }

    const auto& object = payload.get();
    const auto found = object.find ("name");
    // A payload without a "name" key stores null, overwriting the previously cached value rather
    // than keeping it.
    const nlohmann::json name = found != object.end() ? *found : nlohmann::json (nullptr);

    // Other click names update no cache entry; they only count as a ClickRecorded event.
    if (clickName == "panel_opened")
        mCache["last_panel_opened"] = name;
    else if (clickName == "view_opened")
        mCache["last_view_opened"] = name;

    // This already runs on the message thread, so `pushSessionEvent` goes straight into the
    // funnel.
    pushSessionEvent (ZRTEventType::ClickRecorded);
}

void ZRTAnalyticsManager::completeSessionFunnel (ZRTFunnelCompletion completion)
{
    // This checks `mayActForMessageThread`, so a host thread holding the message manager lock
    // completes at once. Posting instead would find the token released by destruction.
    if (! mayActForMessageThread())
    {
        std::weak_ptr<int> alive = mAliveToken;
        juce::MessageManager::callAsync ([this, alive, completion]
        {
            if (alive.lock() != nullptr)
                completeSessionFunnel (completion);
        });
        return;
    }

    // `mLeaving` is set even when completion is under way or no funnel runs. After that, no push
    // starts a funnel and `sendEvent` keeps events on disk.
    if (completion == ZRTFunnelCompletion::ProductExit)
        mLeaving = true;

    // A nested call made while the funnel is being completed returns here, so a funnel is
    // completed at most once.
    if (mCompleting)
        return;

    // What other threads pushed still belongs to this funnel; it never starts one here.
    _handOverPending (false);

    if (mFunnel == nullptr)
        return;

    mCompleting = true;
    mFunnel->setCompletion (completion);
    mFunnel->_funnelCompleted();
    // After the reset, the next push may start a fresh funnel, unless the instance is leaving.
    mFunnel.reset();
    mCompleting = false;
}

//==============================================================================
void ZRTAnalyticsManager::messageReceived (const ZRTMessage* message)
{
    // Only preset-load validations are handled; any other message, or null, is ignored.
    if (message == nullptr || message->name != ZRTMessageNames::PresetLoadStateValidations)
        return;

    // Only a restored host session counts, never a preset file.
    if (! static_cast<bool> (message->value1))
        return;

    // This is the version recorded with the current preset, or this build's version when no record
    // exists.
    const auto version = _getCurrentPresetVersion();

    if (! ZRTVersionHelpers::_newVersionGreater (version, ZRTVersion::VERSION, false))
        return;

    if (auto* session = mProcessorInterface != nullptr ? mProcessorInterface->getSessionInfo() : nullptr)
    {
        // Clearing the flag stops `_getSessionFunnel` from starting a funnel later; a funnel that
        // is already running is not ended here.
        session->clearNewSessionFlag();
        _log (ZRTLogLevel::Info, "analytics: state saved by version " + version + ", no session funnel for it");
    }
}

// Value changes are ignored; only the start of a gesture counts as an edit.
void ZRTAnalyticsManager::parameterValueChanged (int, float) {}

void ZRTAnalyticsManager::parameterGestureChanged (int, bool gestureIsStarting)
{
    // Gesture ends are ignored, so one drag counts as one edit. Off the message thread,
    // `pushEditEvent` only counts atomically.
    if (gestureIsStarting)
        pushEditEvent (ZRTCreationEditType::ParameterEditBegan);
}

//==============================================================================
nlohmann::json ZRTAnalyticsManager::_buildEventJson (ZRTJsonWrap payload) const
{
    // The payload is moved out first; the facts assigned below overwrite any keys of the same name
    // in it.
    auto json = std::move (payload.get());
    auto* processor = mProcessorInterface != nullptr ? mProcessorInterface->getProcessor() : nullptr;
    auto* settings = mProcessorInterface != nullptr ? mProcessorInterface->getProcessorSettings() : nullptr;

    // The user identifier is a fixed prefix followed by the platform machine identifier.
    json["user_identifier"] = "unauthenticated_user_" + toStd (ZRTAuthenticationManager::getMachineID());
    json["product_identifier"] = toStd (ZRTVersion::PRODUCT_SLUG);
    json["product_version"] = toStd (ZRTVersion::VERSION);
    // An empty host string is used when the processor has no settings.
    json["host_app"] = settings != nullptr ? toStd (settings->getHostTypeString()) : std::string();
    json["operating_system"] = toStd (ZRTSystemInfo::getOperatingSystemName());
    json["cpu_model"] = toStd (ZRTSystemInfo::getCpuModel());
    json["region"] = toStd (juce::SystemStats::getUserRegion());
    // Without a processor, the undefined wrapper type is described.
    json["wrapper_type"] = toStd (juce::AudioProcessor::getWrapperTypeDescription (
        processor != nullptr ? processor->wrapperType : juce::AudioProcessor::wrapperType_Undefined));
    return json;
}

void ZRTAnalyticsManager::sendEvent (std::string_view eventName, ZRTJsonWrap payload)
{
    // Any exception from building, keeping or queuing the event is caught and logged, so
    // `sendEvent` never throws.
    try
    {
        auto json = _buildEventJson (std::move (payload));

        // Leaving never waits on the network: the next start sends what is kept now. Without an
        // events address there is nobody to send it to, now or later.
        if (mLeaving || ! _canSendInBackground())
        {
            // The event is kept with its creation time only when an events address could serve a
            // later start; otherwise it is dropped with an Info line.
            if (ZRTServiceEndpoints::isFetchableAddress (ZRTServiceEndpoints::getEventsBaseUrl (mProcessorInterface)))
                _keepForNextStart ({ std::string (eventName), std::move (json), now() });
            else
                _log (ZRTLogLevel::Info, "analytics: offline: no events address, event " + juce::String (std::string (eventName)) + " dropped");

            return;
        }

        // The request is queued for a pool thread; the call does not wait for an answer.
        _sendInBackground (std::make_shared<ZRTEventRequest> (mProcessorInterface, eventName, json));
    }
    catch (const std::exception& e)
    {
        _log (ZRTLogLevel::Error, "analytics: event " + juce::String (std::string (eventName)) + " not sent: " + e.what());
    }
}

void ZRTAnalyticsManager::_keepForNextStart (const ZRTPendingEvents::Event& event)
{
    // `ZRTPendingEvents::store` reports success, and each outcome is logged at a different level.
    if (ZRTPendingEvents::store (event))
        _log (ZRTLogLevel::Info, "analytics: event " + juce::String (event.name) + " kept for the next start");
    else
        _log (ZRTLogLevel::Error, "analytics: event " + juce::String (event.name) + " could not be kept for the next start");
}

void ZRTAnalyticsManager::sendKeptEvents()
{
    // Hosts create short-lived instances to scan a plug-in. One that claimed the kept events and
    // was destroyed while sending them would keep them again after the server had them, and the
    // next instance would send them twice; so only an instance that stays a while sends them.
    mKeptEventsDueAtMs.store ((juce::int64) juce::Time::getMillisecondCounter() + kKeptEventsDelayMs);
}

void ZRTAnalyticsManager::_sendKeptEventsIfDue()
{
    // A due time of -1 means nothing is due. For example, with a due time of 11500, a tick at
    // 11250 waits and a tick at 11750 claims it. The compare-exchange to -1 claims it once, and if
    // `sendKeptEvents` changed it meanwhile, this tick skips.
    auto due = mKeptEventsDueAtMs.load();

    if (due < 0 || (juce::int64) juce::Time::getMillisecondCounter() < due
        || ! mKeptEventsDueAtMs.compare_exchange_strong (due, -1))
        return;

    // Without an address they would only be lost: they wait for a start that can send them.
    if (! ZRTServiceEndpoints::isFetchableAddress (ZRTServiceEndpoints::getEventsBaseUrl (mProcessorInterface)))
        return;

    auto* pools = mProcessorInterface != nullptr ? mProcessorInterface->getThreadPoolManagerInterface() : nullptr;

    if (pools == nullptr)
        return;

    // The kept events are taken with the analytics clock's current time.
    auto events = ZRTPendingEvents::takeAll (now());

    if (events.empty())
        return;

    _log (ZRTLogLevel::Info, "analytics: sending " + juce::String ((int) events.size()) + " event(s) kept by an earlier instance");
    // The events are sent by a pool job; the two empty arguments pass nothing extra.
    pools->processJob (std::make_shared<ZRTKeptEventsJob> (mProcessorInterface, std::move (events)), {}, {});
}

void ZRTAnalyticsManager::_sendInBackground (const std::shared_ptr<ZRTEventRequest>& request)
{
    auto* requests = mProcessorInterface != nullptr ? mProcessorInterface->getRequestManagerInterface() : nullptr;

    // Without a request manager the event is logged and dropped, not kept.
    if (requests == nullptr)
    {
        _log (ZRTLogLevel::Error, "analytics: no request manager, event " + juce::String (request->getEventName()) + " not sent");
        return;
    }

    requests->processRequest (request);
}

bool ZRTAnalyticsManager::_canSendInBackground() const
{
    // Without a processor interface, sending is allowed; otherwise it follows whether the
    // processor's background work still runs.
    return mProcessorInterface == nullptr || mProcessorInterface->isBackgroundWorkRunning();
}

juce::String ZRTAnalyticsManager::_getCurrentPresetVersion()
{
    auto* presets = mProcessorInterface != nullptr ? mProcessorInterface->getPresetManagerInterface() : nullptr;
    auto* current = presets != nullptr ? presets->getCurrentPresetInfo() : nullptr;

    // Without a record there is nothing older to protect.
    return current != nullptr ? current->version : ZRTVersion::VERSION;
}
