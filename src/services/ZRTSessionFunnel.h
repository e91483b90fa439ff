#pragma once

#include "services/ZRTJsonWrap.h"
#include "services/ZRTSessionFunnelBase.h"
#include "services/ZRTSessionFunnelScores.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <memory>

/** One working session with a newly inserted instance: from its first reported activity until
    the user has been inactive for a while. It counts edits and preset actions, times how long
    the editor was open or closed, sums the audible output, and sends "v3_session_start" when it
    starts and "v3_session_end" when it completes, both through the analytics manager.

    Totals are kept in integers (nanoseconds of audio, milliseconds of editor time, saturating
    counters), so a session of any length keeps counting exactly; the payload converts them to
    single-precision seconds.

    Message thread only: the analytics manager folds pushes from other threads into it there.
    Owned by the analytics manager through a std::shared_ptr; the deferred completion its timer
    posts holds only a weak reference. */
class ZRTNewSessionFunnel : public ZRTFunnelBase,
                            public juce::Timer,
                            public std::enable_shared_from_this<ZRTNewSessionFunnel>
{
public:
    /** Milliseconds since the epoch. */
    using Clock = std::function<juce::int64()>;

    static constexpr int kTimerIntervalMs = 1000;
    static constexpr int kInactivityLimitWithEditorMs = 300000;
    static constexpr int kInactivityLimitWithoutEditorMs = 120000;

    /** Where audible output is counted. */
    enum class AudioContext
    {
        EditorClosed,
        Previewing,
        EditorOpen
    };

    /** Without a clock the system clock is used. */
    explicit ZRTNewSessionFunnel (ZRTProcessorInterface* processorInterface, Clock clock = {});
    ~ZRTNewSessionFunnel() override;

    /** Sends the start event, starts the once-a-second timer and clears the session's
        new-session flag. */
    void _funnelStarted() override;
    /** Stops the timer and sends the end event. */
    void _funnelCompleted() override;
    /** Adds the time since the last tick to the editor's open or closed time and, past the
        inactivity limit, posts the funnel's completion (EngagementTimeout). */
    void timerCallback() override;

    /** The 26-key payload of both events, as of now. */
    ZRTJsonWrap _getPayload() const;

    //==============================================================================
    // Recording (message thread; never blocks, never throws)
    /** Moves the last activity forward to `millisecondsSinceEpoch` (never backwards). */
    void noteActivity (juce::int64 millisecondsSinceEpoch) noexcept;
    /** Counts an event `times` times; values without a counter change nothing. */
    void addSessionEvent (ZRTEventType event, juce::int64 times) noexcept;
    void addEdit (ZRTCreationEditType edit, juce::int64 times) noexcept;
    void addAudio (AudioContext context, juce::int64 nanoseconds) noexcept;

    //==============================================================================
    // Reading (message thread)
    juce::int64 getLastActivity() const noexcept { return mLastActivity; }
    juce::int64 getAudioNanoseconds (AudioContext context) const noexcept;
    juce::int64 getEditorOpenMilliseconds() const noexcept { return mEditorOpenMs; }
    juce::int64 getEditorClosedMilliseconds() const noexcept { return mEditorClosedMs; }
    /** The measures the scores are computed from, as of now. */
    ZRTSessionFunnelMeasures getMeasures() const;
    /** Whether the processor has an editor right now. */
    bool hasEditor() const;
    juce::int64 now() const;

private:
    void _send (std::string_view eventName);

    Clock mClock;

    std::int32_t mSearchesTriggered = 0;
    std::int32_t mPresetsSaved = 0;
    std::int32_t mPresetsLoaded = 0;
    std::int32_t mParameterEdits = 0;
    std::int32_t mMacroEdits = 0;
    std::int32_t mModulationsCreated = 0;
    std::int32_t mDepthModulationsCreated = 0;

    juce::int64 mLastActivity = 0;
    juce::int64 mAudioEditorOpenNs = 0;
    juce::int64 mAudioEditorClosedNs = 0;
    juce::int64 mAudioPreviewingNs = 0;
    juce::int64 mEditorOpenMs = 0;
    juce::int64 mEditorClosedMs = 0;
    juce::int64 mLastTick = 0;

    JUCE_DECLARE_NON_COPYABLE (ZRTNewSessionFunnel)
};
