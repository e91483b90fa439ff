#pragma once

#include "audio/dsp/ZRTChorusDelayArena.h"
#include "audio/dsp/ZRTChorusDisplay.h"
#include "audio/dsp/ZRTChorusRamps.h"
#include "audio/dsp/ZRTDSPBase.h"
#include "audio/dsp/ZRTMorphingLFO.h"
#include "audio/dsp/ZRTMultiFilter.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

/** The stereo chorus: up to 24 voices, each a stereo delay line read at a ramped delay, plus a
    shared stereo main line used in main-line mode. The owner (the effect node, through the voice
    parameter law) sets the targets once per chunk; processBlock runs the per-frame loop in place.

    Smooth mode (1): each voice feeds back its own previous tap; the output is the voices' taps
    weighted by mVoiceWeights. Main-line mode (0): the voices see the input unchanged; their sum
    runs through the main line with its feedback.

    The delay lines live in one arena (ZRTChorusDelayArena); the ramps are planned per chunk
    (ZRTChorusRamps) and the lines run by the vector kernels (ZRTChorusLines). Everything is
    sized in prepareToPlay (for all 24 voices and the line length of the rate); nothing is
    allocated or freed while processing.

    Threads: prepareToPlay and reserveForSampleRate allocate and belong to the thread preparing
    the owner; everything else runs on the audio thread and never blocks. The editor reads only
    the published display values (relaxed atomics). */
class ZRTPellix : public ZRTDSPBase<2>
{
public:
    static constexpr std::size_t maxVoices = ZRTChorusRamps::maxVoices;
    static constexpr std::size_t mainDelaySmootherIndex = 0;
    static constexpr std::size_t feedbackSmootherIndex = 1;

    /** One voice's LFOs and the positions the law sets for it. */
    struct ChorusVoice
    {
        ChorusVoice();

        ZRTMorphingLFO mLfoLeft, mLfoRight;
        float mStaticPosition[2] { 0.0f, 0.0f };
        float mPhaseOffset[2] { 0.0f, 0.0f };
    };

    using DisplayState = ZRTChorusDisplayState;

    ZRTPellix();
    ~ZRTPellix() override;

    /** Sizes the arena for 24 voices at a sample rate (no smaller than the present size), so that
        a later prepareToPlay at that rate or below allocates nothing. Allocates. */
    void reserveForSampleRate (float sampleRate);

    /** Sizes and clears everything for a rate; allocates only when the arena is too small. */
    void prepareToPlay (float sampleRate, float maximumBlockSize) override;

    /** Clears all audio state (lines, taps, main feedback, input filter state); ramps, LFO phases
        and the node-set fields stay. */
    void reset() noexcept;

    /** Returns the node-set fields and every LFO phase to their construction values, so that a
        kept engine behaves like a new one after the next prepareToPlay (the law's first chunk
        then rebuilds the voices). Keeps the arena. Never allocates; not while processing. */
    void restoreInitialSettings() noexcept;

    /** Sets every LFO's phase from an elapsed time in samples (voice 0's rates give the periods).
        Until the law has set the LFO rates after a prepare, the time is kept and applied as soon
        as it has (applyPendingTimeInSamples). */
    void setTimeInSamples (double timeInSamples) noexcept;

    /** Called by the law once it has set the voices' LFO rates. */
    void markLfoRatesSet() noexcept;

    /** Caps the frames each line processes together (16 with AVX-512, 8 with AVX2, 4 with SSE2, 1 for
        frame by frame). Every width gives the same samples; the machine's widest is the default.
        Not while processing. */
    void limitGroupWidth (int frames) noexcept;
    int getGroupWidth() const noexcept { return mGroupWidth; }

    /** Processes a chunk in place. Null channels are not allowed; numSamples may be 0. */
    void processBlock (float* left, float* right, int numSamples) noexcept;

    // Per-voice delay ramps (seconds), linear, with juce::SmoothedValue semantics.
    void setVoiceDelayTarget (std::size_t voice, int side, float seconds) noexcept;
    void setVoiceDelayNow (std::size_t voice, int side, float seconds) noexcept;
    /** setVoiceDelayTarget for voices 0 .. count - 1 of a side at once (count at most
        maxVoices), eight or four voices side by side where the machine has AVX2; the same
        result. */
    void setVoiceDelayTargets (int side, const float* seconds, std::size_t count) noexcept;
    float getVoiceDelayValue (std::size_t voice, int side) const noexcept;
    float getVoiceDelayTarget (std::size_t voice, int side) const noexcept;
    bool isVoiceDelayRamping (std::size_t voice, int side) const noexcept;
    int getVoiceRampLength() const noexcept { return mVoiceRampLength; }

    float getVoiceLastOutput (std::size_t voice, int side) const noexcept;

    ZRTSmoothedValue& getMainDelaySmoother() noexcept { return mSmoothers[mainDelaySmootherIndex]; }
    ZRTSmoothedValue& getFeedbackSmoother() noexcept { return mSmoothers[feedbackSmootherIndex]; }

    std::int32_t getDelayLength() const noexcept { return mLines.getLength(); }
    std::int32_t getWriteIndex() const noexcept { return mWriteIndex; }
    std::size_t getArenaCapacity() const noexcept { return mLines.getCapacity(); }
    const DisplayState& getDisplayState() const noexcept { return mDisplay; }

    /** Reads a line at a delay in samples with linear interpolation, wrapping at the line end
        (the integer and fractional parts of the delay are kept apart, so that the fraction keeps
        its resolution at high rates). */
    static float readLine (const float* line, std::int32_t length, std::int32_t writeIndex, float delaySamples) noexcept;

    // Fields the node's law writes directly, once per chunk.
    std::size_t mNumVoices = 0;
    float mMainDelaySeconds = 0.0f;
    float mFeedbackAmount = 0.0f;
    float mMaxDelay = 0.5f;
    float mModDepth = 0.0f;
    std::int32_t mSmoothMode = 1;
    float mVoiceDelayLeft[maxVoices] {};
    float mVoiceDelayRight[maxVoices] {};
    float mOutputGain = 1.0f;
    float mDelayScale = 1.0f;
    float mWidthSquared = 1.0f;
    std::size_t mWeightsVoiceCount = 0;
    /** The weights of the smooth-mode sum; the first mWeightsVoiceCount are in use. A fixed
        array, so that rebuilding it never allocates. */
    std::array<float, maxVoices> mVoiceWeights {};
    ZRTMultiFilter<> mInputFilter;
    juce::NormalisableRange<float> mPositionCurve;
    float mMainFeedback[2] { 0.0f, 0.0f };
    std::array<ChorusVoice, maxVoices> mVoices;
    float mVoiceOutputLeft[maxVoices] {};
    float mVoiceOutputRight[maxVoices] {};
    ZRTMorphingLFO mDisplayLfoA, mDisplayLfoB;

private:
    static constexpr int chunkFrames = 512;
    /** The most line frames (lines x chunk frames) a chunk runs with its lines in step. */
    static constexpr std::size_t maxLineFramesInStep = 4096;

    /** Every voice's two lines over a chunk: plans each line's ramp (and moves the ramps on
        past the chunk), then per frame writes (with the voice's own feedback in smooth mode),
        reads interpolated and sums weighted into the side's acc, which it fills. Runs groups of
        frames where the group's reads are known not to see its own writes, else frame by
        frame; with AVX-512 and every line grouping the same frames, the lines run in step,
        else one after another. */
    template <bool feedback>
    void processLines (std::size_t voices, int numFrames, float* left, float* right, const float* feedbackPerFrame,
                       float* accLeft, float* accRight) noexcept;

    /** Plans every line's runs over a chunk and moves the ramps on past it. */
    void planRamps (std::size_t voices, const ZRTChorusRamps::ChunkShape& chunk, ZRTChorusRamps::SidePlan (&plans)[2]) noexcept;

    /** Whether every line of a chunk groups the same frames, and the lines are few enough, for
        the kernels to run them in step. */
    bool linesRunInStep (std::size_t voices, int numFrames, const ZRTChorusRamps::SidePlan (&plans)[2], bool feedback) const noexcept;

    /** The lines' passes over a chunk as planned, each line's last tap left in mLastOutput. */
    template <bool feedback>
    void runLinesInStep (std::size_t voices, int numFrames, const ZRTChorusRamps::SidePlan (&plans)[2], float* left, float* right,
                         const float* feedbackPerFrame, float* accLeft, float* accRight) noexcept;
    template <bool feedback>
    void runLinesOneByOne (std::size_t voices, int numFrames, const ZRTChorusRamps::SidePlan (&plans)[2], float* left, float* right,
                           const float* feedbackPerFrame, float* accLeft, float* accRight) noexcept;

    void processChunk (float* left, float* right, int numFrames) noexcept;
    void processMainLine (float* left, float* right, int numFrames, const float* feedbackPerFrame, const float* accLeft,
                          const float* accRight) noexcept;
    void publishDisplay() noexcept;

    ZRTChorusDelayArena mLines;
    std::int32_t mWriteIndex = 0;
    std::int32_t mVoiceRampLength = 0;
    ZRTChorusRamps::RampLanes mRamps[2];
    float mLastOutput[2][maxVoices] {};

    int mGroupWidth = 1;
    const ZRTDelayLineKernels* mLineKernels = nullptr;
    const ZRTChorusRampKernels* mRampKernels = nullptr;
    const ZRTChorusRampKernels* mNarrowRampKernels = nullptr; // four voices at a time, for the rest of the widest's

    bool mLfoRatesSet = false;
    bool mHasPendingTime = false;
    double mPendingTime = 0.0;

    DisplayState mDisplay;

    JUCE_DECLARE_NON_COPYABLE (ZRTPellix)
};
