#pragma once

#include "shell/ZRTProcessorBypassDelay.h"
#include "shell/ZRTProcessorChannelHandler.h"
#include "shell/ZRTProcessorManagers.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <memory>

class ZRTDeferredStateRestore;
class ZRTPublishedState;
class ZRTFunctionalFadeOut;
class ZRTProcessorNodeBase;
class ZRTProcessorOversampling;
class ZRTProcessorProfiling;
class ZRTProcessorTestAudio;

/** The processor on top of its managers: the internal graph set-up, the audio block road
    (input routing, oversampling, the graph in blocks of the internal size, the processor fade,
    transport bookkeeping, the latency-aligned dry path of a host bypass, usage reporting and
    profiling) and the nine processing operations of ZRTProcessorInterface.

    Threads
    - The audio thread reads settings only through atomics and never allocates, logs, rebuilds
      the graph or takes a lock other than the callback lock the host wrapper holds.
    - Work the audio thread cannot do (a new oversampling factor or internal block size, a graph
      rebuild, reporting a changed latency to the host, handing usage seconds to analytics) is
      done on the message thread by a timer that runs while the processor is prepared. A
      non-realtime (offline) block applies a pending setting change itself.
    - fadeIn / waitForFadeout change the fade under the callback lock; waitForFadeout waits (at
      most 200 ms) only on the message thread and only once audio has run. */
class ZRTProcessorBase : public ZRTProcessorManagers,
                         private juce::Timer
{
public:
    static constexpr float PROCESSOR_FADE_SECONDS = 0.04f;
    static constexpr int FADE_OUT_WAIT_MS = 200;
    static constexpr float CLIP_LIMIT = 0.999f;
    static constexpr int MESSAGE_THREAD_WORK_INTERVAL_MS = 30;

    ZRTProcessorBase();
    ~ZRTProcessorBase() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void setNonRealtime (bool isNonRealtime) noexcept override;
    void processorLayoutsChanged() override;

    /** The whole state for the host's session (see ZRTProcessorStateChunk): always exactly one
        state the instance had. While a restore asked for on another thread waits for the
        message thread, that block is reported; otherwise, off the message thread, the state
        the message thread published last (see ZRTPublishedState). Any thread but the audio
        thread; allocates; never waits for the message thread. */
    void getStateInformation (juce::MemoryBlock& destData) override;
    /** Restores a state block: at once on the message thread (or while holding its lock);
        from another thread the block is copied, applied on the message thread, and waited for
        (at most 2 s; never on a real-time thread). A block that does not pass the checks is
        logged and changes nothing. The host's thread. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    void fadeIn() override;
    void waitForFadeout() override;
    float getCurrentCPUUsage() override;
    void setCPUProfilingActive (bool shouldBeActive) override;
    float getLastBPM() override;
    bool didTimelineJustSkip() override;
    void performGlobalSessionStartActions() override;
    void setIsLimiterOn (bool shouldBeOn) override;
    void setShouldOutputMidiFromGraph (bool shouldOutput) override;
    void beginStateChange() override;
    void endStateChange() override;

    //==============================================================================
    /** The latency the processor works with (reported to the host from the message thread). */
    int getProcessingLatency() const noexcept { return mProcessingLatency.load(); }
    /** Whether prepareToPlay has run. */
    bool isProcessorPrepared() const noexcept { return mIsPrepared.load(); }
    bool hasProcessedAudio() const noexcept override { return mAudioHasRun.load(); }
    /** The host block size of the last preparation (blocks longer than it are cut into it). */
    int getPreparedBlockSize() const noexcept { return mPreparedBlockSize; }
    /** The oversampling stages in use (0..2) and the graph's block size. */
    int getActiveOversamplingStages() const noexcept { return mActiveStages.load(); }
    int getGraphBlockSize() const noexcept { return mGraphBlockSize.load(); }
    /** The standalone test-sample player (inert in every other wrapper). */
    ZRTProcessorTestAudio* getTestAudio() noexcept { return mTestAudio.get(); }
    /** Message thread: applies a pending setting change, reports a changed latency and hands
        on usage seconds now, instead of waiting for the timer. */
    void performMessageThreadWork();

    /** The number of 2x stages a request resolves to and the latency formula, for tests:
        round(graph latency / factor + oversampler latency), halves away from zero. */
    static int computeLatency (int graphLatency, int factor, double oversamplerLatency) noexcept;

    /** Whether buffer.getMagnitude (start, numSamples) > 0, the same answer for every input
        (denormals and NaNs included, in either flush mode) at a fraction of the cost: whether
        the range counts as audible output. Any thread; no allocation. */
    static bool hasAudibleSamples (const juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept;

protected:
    void startBackgroundWork() override;
    void stopBackgroundWork() override;

private:
    void timerCallback() override;

    void _buildGraph();
    /** Prepares the graph for the active configuration and sets the latency and the dry path.
        Callers hold the callback lock. Allocates. */
    void _configureGraph();
    /** Applies pending oversampling / block-size changes. Callers hold the callback lock. */
    void _applyPendingSettings();
    void _processChunk (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int startSample, int numSamples,
                        int numChannels) noexcept;
    void _updateLatencyFromGraph() noexcept;
    /** The host's transport for this block (none without a play head); keeps its tempo. */
    juce::Optional<juce::AudioPlayHead::PositionInfo> _readTransport (juce::AudioPlayHead* hostPlayHead);
    /** The block's transport bookkeeping: a new tempo scale re-syncs the nodes, a timeline jump
        resets the graph, a new play head is handed on, a start or stop reaches the nodes. */
    void _followTransport (juce::AudioPlayHead* hostPlayHead, const juce::Optional<juce::AudioPlayHead::PositionInfo>& position,
                           int numSamples);
    void _handOverActiveAudio();

    juce::WaitableEvent mFadeOutEvent { false };
    std::unique_ptr<ZRTProcessorTestAudio> mTestAudio;
    std::unique_ptr<ZRTProcessorProfiling> mProfiling;
    std::unique_ptr<ZRTFunctionalFadeOut> mProcessorFade;
    std::unique_ptr<ZRTProcessorOversampling> mOversampling;
    std::unique_ptr<ZRTProcessorChannelHandler> mChannelHandler;
    std::atomic<bool> mLimiterOn { false };
    std::atomic<bool> mOutputMidiFromGraph { false };
    std::atomic<bool> mAudioHasRun { false };
    std::atomic<float> mLastBPM { 120.0f };
    std::int64_t mExpectedTimelinePosition = 0;
    std::atomic<bool> mTimelineJustSkipped { false };
    ZRTProcessorBypassDelay mBypassDelay;
    bool mBypassNeedsClear = false;

    std::atomic<bool> mIsPrepared { false };
    double mPreparedSampleRate = 44100.0;
    int mPreparedBlockSize = 0;
    std::atomic<int> mActiveStages { 0 };
    std::atomic<int> mGraphBlockSize { 0 };
    std::atomic<int> mProcessingLatency { 0 };
    std::atomic<int> mSourceLeft { -1 };
    std::atomic<int> mSourceRight { -1 };
    bool mGraphPlaying = false;
    juce::Array<ZRTProcessorNodeBase*> mNodeProcessors;
    std::atomic<bool> mGraphRebuildRequested { false };
    /** The graph's view of the up-sampled channels, re-pointed every chunk: a buffer made for
        each chunk would cost its construction and the release of its (empty) storage. */
    juce::AudioBuffer<float> mGraphView;
    /** Audible samples processed so far (written by the audio thread alone) and the part of them
        already handed to analytics (message thread). */
    std::atomic<std::int64_t> mActiveSamplesProduced { 0 };
    std::int64_t mActiveSamplesHandedOver = 0;
    std::shared_ptr<ZRTDeferredStateRestore> mDeferredStateRestore;
    std::unique_ptr<ZRTPublishedState> mPublishedState;

    JUCE_DECLARE_NON_COPYABLE (ZRTProcessorBase)
};
