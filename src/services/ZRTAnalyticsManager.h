#pragma once

#include "core/ZRTLogLevel.h"
#include "core/ZRTMessageListener.h"
#include "services/ZRTAnalyticsManagerInterface.h"
#include "services/ZRTPendingEvents.h"
#include "services/ZRTSessionFunnel.h"
#include "core/ZRTProcessorAccess.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class ZRTEventRequest;

/** Sends usage events (one POST each, the caller's payload joined with the installation's
    facts) and feeds the instance's session funnel with the activity other parts report.

    Threads. Everything that touches the funnel, the cache or the session tree runs on the
    message thread; events are posted from a pool thread. The push operations may be called on any thread, the audio thread
    included: off the message thread they only add to lock-free counters and stamp the time of
    the activity (no allocation, no lock, no logging), and the message thread folds those into
    the funnel at its next push or within kHandOverIntervalMs. A funnel that audio starts is
    therefore started on the message thread. pushClickEvent and completeSessionFunnel called
    off the message thread are forwarded to it.

    Durations arrive in seconds and are kept in integer nanoseconds; values that are not finite
    or negative are ignored, values above kMaxSecondsPerPush are clamped, each with a log line.

    Leaving. The processor's destruction completes the funnel with ProductExit, on the message
    thread or on a host's thread that holds the message thread still. Leaving never waits on the
    network: once the processor has stopped its background work (or is leaving), events are
    kept on disk (ZRTPendingEvents) instead of sent, and the next instance that starts with an
    events address sends them (sendKeptEvents). Destroying the manager itself drops a running
    funnel without an end event. Create and destroy it on the message thread. */
class ZRTAnalyticsManager : public ZRTAnalyticsManagerInterface,
                            public ZRTProcessorAccess,
                            public ZRTMessageListener,
                            public juce::AudioProcessorParameter::Listener,
                            private juce::Timer
{
public:
    static constexpr int kHandOverIntervalMs = 250;
    static constexpr int kKeptEventsDelayMs = 1500;
    static constexpr float kMaxSecondsPerPush = 3600.0f;

    /** Message thread. Subscribes to "PERFORM_PRESET_LOAD_STATE_VALIDATIONS" and listens to
        every parameter of the processor (for gestures). */
    explicit ZRTAnalyticsManager (ZRTProcessorInterface* processorInterface);
    /** Message thread. Drops a running funnel without sending its end event. */
    ~ZRTAnalyticsManager() override;

    /** Any thread but the audio thread; allocates. Never throws and never waits for the answer
        (while leaving, the event is kept on disk instead; see the class comment). */
    void sendEvent (std::string_view eventName, ZRTJsonWrap payload) override;

    /** Sends the events that earlier instances kept for the next start, when this instance has
        an events address; otherwise they stay kept. Called once the processor's background work
        runs; the events go out about kKeptEventsDelayMs later, from the timer, so that a host's
        short-lived scanning instance leaves them alone. Message thread; reads and deletes a few
        small files. */
    void sendKeptEvents();
    /** Message thread. */
    const nlohmann::json& getCache() override { return mCache; }
    void completeSessionFunnel (ZRTFunnelCompletion completion) override;
    void pushSessionEvent (ZRTEventType event) override;
    void pushClickEvent (std::string_view clickName, ZRTJsonWrap payload) override;
    /** Any thread, the audio thread included: never allocates, locks or logs off the message
        thread. */
    void pushActiveAudioGenerated (float seconds) override;
    void pushEditEvent (ZRTCreationEditType edit) override;

    void messageReceived (const ZRTMessage* message) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    /** Any thread (the host's or a widget's): the start of a gesture counts as a parameter edit. */
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    //==============================================================================
    /** The payload with the installation's facts added (they overwrite the payload's own keys).
        Message thread; reads a few small system files. */
    nlohmann::json _buildEventJson (ZRTJsonWrap payload) const;

    /** The running funnel; when none runs and the session is new, creates and starts one.
        Message thread. */
    std::shared_ptr<ZRTNewSessionFunnel> _getSessionFunnel();

    /** The running funnel, never starting one. Message thread. */
    std::shared_ptr<ZRTNewSessionFunnel> getRunningFunnel() const { return mFunnel; }

    /** Folds activity pushed from other threads into the funnel now (starting one if the
        session is new). Message thread. */
    void handOverPendingActivity() { _handOverPending (true); }

    /** Milliseconds since the epoch as the funnel sees them. Any thread; lock-free. */
    juce::int64 now() const noexcept;
    /** Moves the analytics clock forward, so tests can pass an inactivity limit. Any thread. */
    void advanceClockForTesting (juce::int64 milliseconds) noexcept { mClockOffsetMs->fetch_add (milliseconds); }

private:
    static constexpr int kNumEventSlots = 8;
    static constexpr int kNumEditSlots = 4;

    void timerCallback() override;
    void _sendKeptEventsIfDue();

    void _handOverPending (bool mayStartFunnel);
    void _notePendingActivity (juce::int64 atMs) noexcept;
    /** One more of `kind`: off the message thread a lock-free count in its slot of `pending`,
        on it straight into the funnel through `addToFunnel`. */
    template <size_t NumSlots, typename Kind, typename AddToFunnel>
    void _pushCount (std::array<std::atomic<juce::int64>, NumSlots>& pending, Kind kind, AddToFunnel&& addToFunnel);
    ZRTNewSessionFunnel::AudioContext _currentAudioContext();
    /** Nanoseconds for a pushed duration: -1 when it is not finite or negative. */
    static juce::int64 _toNanoseconds (float seconds, bool& clamped) noexcept;
    juce::String _getCurrentPresetVersion();

    void _sendInBackground (const std::shared_ptr<ZRTEventRequest>& request);
    /** Whether a job queued now will run while the processor is whole. */
    bool _canSendInBackground() const;
    void _keepForNextStart (const ZRTPendingEvents::Event& event);
    void _log (ZRTLogLevel level, const juce::String& text);

    nlohmann::json mCache;
    std::shared_ptr<ZRTNewSessionFunnel> mFunnel;
    bool mCompleting = false;
    bool mLeaving = false;
    std::atomic<juce::int64> mKeptEventsDueAtMs { -1 };
    bool mLoggedPreviewingType = false;
    juce::Array<juce::AudioProcessorParameter*> mListenedParameters;

    // Hand-over from other threads; written lock-free, read and reset on the message thread.
    std::atomic<bool> mHasPending { false };
    std::atomic<juce::int64> mPendingActivityMs { 0 };
    std::atomic<juce::int64> mPendingAudioNs { 0 };
    std::array<std::atomic<juce::int64>, kNumEventSlots> mPendingEvents {};
    std::array<std::atomic<juce::int64>, kNumEditSlots> mPendingEdits {};
    std::atomic<juce::int64> mIgnoredDurations { 0 };
    std::atomic<juce::int64> mClampedDurations { 0 };

    // Shared with the funnel's clock, so that a funnel kept alive elsewhere never reads a freed
    // manager.
    std::shared_ptr<std::atomic<juce::int64>> mClockOffsetMs = std::make_shared<std::atomic<juce::int64>> (0);

    // Calls forwarded to the message thread check this before touching the manager.
    std::shared_ptr<int> mAliveToken = std::make_shared<int> (0);

    JUCE_DECLARE_NON_COPYABLE (ZRTAnalyticsManager)
};
