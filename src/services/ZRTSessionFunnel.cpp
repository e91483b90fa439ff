/*
 * Tracks one session of a newly inserted instance and reports it to analytics. Recording calls add
 * to saturating integer totals. A one-second timer splits wall-clock time into editor-open and
 * editor-closed time and watches for inactivity. On timeout it posts the funnel's completion to
 * the analytics manager on a later message-loop turn. The start and end events each carry a
 * payload built from the current totals and the scores derived from them.
 */
#include "services/ZRTSessionFunnel.h"

#include "core/ZRTLogger.h"
#include "parameters/ZRTSessionInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <limits>

namespace
{
// Adds a count to a 32-bit counter and clamps at its maximum; zero or negative counts change
// nothing. Example: 2147483600 plus 100 gives 2147483647.
void addSaturating (std::int32_t& counter, juce::int64 times) noexcept
{
    if (times <= 0)
        return;

    // Capping `times` first keeps the 64-bit sum from overflowing even when `times` is near the
    // 64-bit maximum.
    const auto sum = static_cast<juce::int64> (counter) + std::min<juce::int64> (times, std::numeric_limits<std::int32_t>::max());
    counter = static_cast<std::int32_t> (std::min<juce::int64> (sum, std::numeric_limits<std::int32_t>::max()));
}

void addSaturating (juce::int64& total, juce::int64 amount) noexcept
{
    if (amount <= 0)
        return;

    // Compares against the remaining headroom instead of adding first, so the sum itself never
    // overflows.
    total = amount > std::numeric_limits<juce::int64>::max() - total ? std::numeric_limits<juce::int64>::max() : total + amount;
}

// Example: 1500 ms at 1000 units per second gives 1.5 s, divided in double and only then narrowed.
float toSeconds (juce::int64 amount, double unitsPerSecond) noexcept
{
    return static_cast<float> (static_cast<double> (amount) / unitsPerSecond);
}

nlohmann::json cacheEntry (const nlohmann::json& cache, const char* key)
{
    if (cache.is_object())
        if (const auto found = cache.find (key); found != cache.end())
            return *found;

    // A missing key, or a cache that is not an object, yields an empty string rather than null.
    return "";
}
} // namespace

ZRTNewSessionFunnel::ZRTNewSessionFunnel (ZRTProcessorInterface* processorInterface, Clock clock)
    : ZRTFunnelBase (processorInterface),
      mClock (std::move (clock))
{
}

ZRTNewSessionFunnel::~ZRTNewSessionFunnel()
{
    stopTimer();
}

juce::int64 ZRTNewSessionFunnel::now() const
{
    // Every time reading in the funnel comes through here, so an injected clock governs ticks,
    // inactivity and elapsed time together.
    return mClock ? mClock() : systemNowMs();
}

bool ZRTNewSessionFunnel::hasEditor() const
{
    // An editor counts only while the processor reports an active one; a missing interface or
    // processor means none.
    auto* processor = mProcessorInterface != nullptr ? mProcessorInterface->getProcessor() : nullptr;
    return processor != nullptr && processor->getActiveEditor() != nullptr;
}

void ZRTNewSessionFunnel::_send (std::string_view eventName)
{
    auto* analytics = mProcessorInterface != nullptr ? mProcessorInterface->getAnalyticsManagerInterface() : nullptr;

    if (analytics == nullptr)
        return;

    // A failure while building the payload or sending is logged and swallowed, so starting and
    // completing carry on.
    try
    {
        analytics->sendEvent (eventName, _getPayload());
    }
    catch (const std::exception& e)
    {
        ZRTLogger::writeToLogStatic ("session funnel: " + juce::String (std::string (eventName)) + " not sent: " + e.what(),
                                     ZRTLogLevel::Error);
    }
}

void ZRTNewSessionFunnel::_funnelStarted()
{
    // Activity is reset first so the inactivity limit is measured from the start, not from any
    // earlier value.
    mLastActivity = now();
    _send ("v3_session_start");

    // Taken after the start event is sent, so the first tick measures time from when the timer
    // starts.
    mLastTick = now();
    startTimer (kTimerIntervalMs);

    // A funnel runs once per session: the flag travels with the host's project.
    if (auto* session = mProcessorInterface != nullptr ? mProcessorInterface->getSessionInfo() : nullptr)
        session->clearNewSessionFlag();
}

void ZRTNewSessionFunnel::_funnelCompleted()
{
    // The timer stops before the end event so no further tick can add time or post another
    // completion.
    stopTimer();
    _send ("v3_session_end");
}

void ZRTNewSessionFunnel::timerCallback()
{
    const auto current = now();
    // A clock set backwards must not take time away.
    const auto elapsed = std::max<juce::int64> (0, current - mLastTick);
    mLastTick = current;

    const bool editor = hasEditor();
    // Example: a tick 1000 ms after the last, with the editor open, adds 1000 to the open time;
    // the whole interval goes to the state seen at the tick.
    addSaturating (editor ? mEditorOpenMs : mEditorClosedMs, elapsed);

    // With the editor open the limit is five minutes (300000 ms), otherwise two minutes (120000
    // ms).
    const auto limit = editor ? kInactivityLimitWithEditorMs : kInactivityLimitWithoutEditorMs;

    // Not clamped: a clock behind the last activity gives a negative gap and no timeout. Example:
    // editor closed, last activity at 0, a tick at 120001 completes.
    if (current - mLastActivity > limit)
    {
        // Stopping first keeps later ticks from posting the completion again before the posted
        // call runs.
        stopTimer();

        // Completing drops this funnel, which must not happen inside its own callback. The weak
        // reference stands for the manager too: only the manager owns the funnel.
        std::weak_ptr<ZRTNewSessionFunnel> weakSelf = weak_from_this();
        auto* processorInterface = mProcessorInterface;

        juce::MessageManager::callAsync ([weakSelf, processorInterface]
        {
            if (const auto self = weakSelf.lock())
                if (auto* analytics = processorInterface->getAnalyticsManagerInterface())
                    analytics->completeSessionFunnel (ZRTFunnelCompletion::EngagementTimeout);
        });
    }
}

void ZRTNewSessionFunnel::noteActivity (juce::int64 millisecondsSinceEpoch) noexcept
{
    // Reports with older timestamps that arrive late cannot move the last activity backwards.
    mLastActivity = std::max (mLastActivity, millisecondsSinceEpoch);
}

void ZRTNewSessionFunnel::addSessionEvent (ZRTEventType event, juce::int64 times) noexcept
{
    switch (event)
    {
        case ZRTEventType::SearchTriggered: addSaturating (mSearchesTriggered, times); break;
        case ZRTEventType::PresetSaved:     addSaturating (mPresetsSaved, times); break;
        case ZRTEventType::PresetApplied:   addSaturating (mPresetsLoaded, times); break;
        // These events are accepted but have no counter, so they fall through with the default.
        case ZRTEventType::ClickRecorded:
        case ZRTEventType::TopBarPresetSaved:
        case ZRTEventType::SubPresetLoaded:
        default:                            break;
    }
}

void ZRTNewSessionFunnel::addEdit (ZRTCreationEditType edit, juce::int64 times) noexcept
{
    switch (edit)
    {
        case ZRTCreationEditType::ParameterEditBegan:     addSaturating (mParameterEdits, times); break;
        case ZRTCreationEditType::MacroKnobSelected:      addSaturating (mMacroEdits, times); break;
        case ZRTCreationEditType::ModulationCreated:      addSaturating (mModulationsCreated, times); break;
        case ZRTCreationEditType::DepthModulationCreated: addSaturating (mDepthModulationsCreated, times); break;
        default:                                          break;
    }
}

void ZRTNewSessionFunnel::addAudio (AudioContext context, juce::int64 nanoseconds) noexcept
{
    switch (context)
    {
        case AudioContext::EditorClosed: addSaturating (mAudioEditorClosedNs, nanoseconds); break;
        case AudioContext::Previewing:   addSaturating (mAudioPreviewingNs, nanoseconds); break;
        case AudioContext::EditorOpen:
        default:                         addSaturating (mAudioEditorOpenNs, nanoseconds); break;
    }
}

juce::int64 ZRTNewSessionFunnel::getAudioNanoseconds (AudioContext context) const noexcept
{
    switch (context)
    {
        case AudioContext::EditorClosed: return mAudioEditorClosedNs;
        case AudioContext::Previewing:   return mAudioPreviewingNs;
        case AudioContext::EditorOpen:
        default:                         return mAudioEditorOpenNs;
    }
}

ZRTSessionFunnelMeasures ZRTNewSessionFunnel::getMeasures() const
{
    ZRTSessionFunnelMeasures m;
    m.searchesTriggered = mSearchesTriggered;
    m.presetsSaved = mPresetsSaved;
    m.presetsLoaded = mPresetsLoaded;
    m.parameterEdits = mParameterEdits;
    m.macroEdits = mMacroEdits;
    m.modulationsCreated = mModulationsCreated;
    m.depthModulationsCreated = mDepthModulationsCreated;
    m.editorOpenSeconds = toSeconds (mEditorOpenMs, 1000.0);
    m.audioPreviewingSeconds = toSeconds (mAudioPreviewingNs, 1.0e9);
    m.audioEditorOpenSeconds = toSeconds (mAudioEditorOpenNs, 1.0e9);
    m.audioEditorClosedSeconds = toSeconds (mAudioEditorClosedNs, 1.0e9);
    // Elapsed time runs from the start time set by the caller and is floored at zero when the
    // clock is behind it.
    m.elapsedSeconds = toSeconds (std::max<juce::int64> (0, now() - mStartTime), 1000.0);
    m.completion = mCompletion;
    return m;
}

ZRTJsonWrap ZRTNewSessionFunnel::_getPayload() const
{
    const auto m = getMeasures();
    const auto s = ZRTSessionFunnelScores::compute (m);

    // A static empty object gives the reference below something lasting to bind to when there is
    // no analytics manager.
    static const nlohmann::json emptyCache = nlohmann::json::object();
    auto* analytics = mProcessorInterface != nullptr ? mProcessorInterface->getAnalyticsManagerInterface() : nullptr;
    const auto& cache = analytics != nullptr ? analytics->getCache() : emptyCache;

    auto payload = nlohmann::json::object();
    payload["funnel_id"] = mFunnelId.toStdString();
    payload["entry_point"] = funnelEntryPointToString (mEntryPoint).toStdString();
    // In the start event this reads whatever completion is set at that moment.
    payload["exit_point"] = funnelCompletionToString (mCompletion).toStdString();
    payload["last_view_opened"] = cacheEntry (cache, "last_view_opened");
    payload["last_panel_opened"] = cacheEntry (cache, "last_panel_opened");
    payload["plugin_destroyed"] = mCompletion == ZRTFunnelCompletion::ProductExit;
    payload["parameter_edit_count"] = m.parameterEdits;
    payload["macro_edit_count"] = m.macroEdits;
    payload["modulation_created_count"] = m.modulationsCreated;
    payload["depth_modulation_created_count"] = m.depthModulationsCreated;
    payload["searches_triggered"] = m.searchesTriggered;
    payload["presets_saved"] = m.presetsSaved;
    payload["presets_loaded"] = m.presetsLoaded;
    payload["edits_intensity_score"] = s.editsIntensity;
    payload["macro_score"] = s.macroScore;
    payload["browsing_score"] = s.browsingScore;
    payload["creation_success_score"] = s.creationSuccess;
    payload["successful_session"] = s.successful;
    payload["session_type"] = s.sessionType;
    payload["ui_open_ratio"] = s.editorOpenRatio;
    payload["elapsed_time_seconds"] = m.elapsedSeconds;
    payload["ui_open_duration_sec"] = m.editorOpenSeconds;
    // Closed-editor time has no field in the measures, so it is converted here directly.
    payload["ui_closed_duration_sec"] = toSeconds (mEditorClosedMs, 1000.0);
    payload["audio_generated_previewing"] = m.audioPreviewingSeconds;
    payload["audio_generated_ui_open"] = m.audioEditorOpenSeconds;
    payload["audio_generated_ui_closed"] = m.audioEditorClosedSeconds;

    return ZRTJsonWrap (std::move (payload));
}
