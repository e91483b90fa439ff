#pragma once

#include "audio/dsp/ZRTVectorDispatch.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

/** Oversampling by 2 or 4 (one or two 2x half-band FIR stages) that produces exactly the samples
    of juce::dsp::Oversampling<float> with the equiripple half-band filters (maximum quality off),
    only faster.

    The framework's stages shift their whole filter state by one sample per sample and sum one
    output at a time. Here each filter keeps a linear history (the past samples it needs followed
    by the current block; the tail is moved to the front after the block), and the sums of
    several consecutive outputs run side by side in vector registers. Every output is still
    summed in the framework's order (0, then (older + newer) * tap for the taps in ascending
    order, then the centre term), with separate multiplies and adds and no fused multiply-add,
    so the samples are bit for bit the framework's. With integer latency the same Thiran
    fractional delay as the framework's makes the latency a whole number of host samples.

    With 0 stages it only copies, as the framework's single-rate stage does. */
class ZRTHalfBandOversampler
{
public:
    static constexpr int MAXIMUM_STAGES = 2;

    /** The orders of one stage's up- and down-sampling filters. */
    struct StageFilterOrders
    {
        int mUp = 0, mDown = 0;
    };

    /** Designs the filters (allocates). `numStages` is clamped to 0..MAXIMUM_STAGES. */
    ZRTHalfBandOversampler (int numChannels, int numStages, bool useIntegerLatency = true);
    ~ZRTHalfBandOversampler();

    /** Allocates every buffer for blocks of up to `maximumHostSamples` and resets.
        Not on a real-time audio thread. */
    void initProcessing (int maximumHostSamples);

    /** Runs the sums of the widest vector architecture the machine offers up to `widest`
        (scalar: the plain reference); every architecture gives the same samples, which the
        tests check. Not while processing. */
    void limitVectorArchitecture (ZRTVectorArch widest) noexcept;

    /** limitVectorArchitecture (sse2): the sums every machine runs. */
    void useBaselineVectorCode() noexcept { limitVectorArchitecture (ZRTVectorArch::sse2); }

    /** Clears the filter histories and the fractional delay. Audio thread; never allocates. */
    void reset() noexcept;

    /** Audio thread; never allocates. Up-samples the block (at most the prepared number of
        samples, at most the constructed number of channels) and returns the oversampled
        channels (all of them, factor x input samples); the caller may process them in place
        before processSamplesDown. */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    /** Audio thread; never allocates. Down-samples the block returned by the last
        processSamplesUp into `output` (its number of samples is the host block length). */
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

    /** Latency in host samples, computed as the framework computes it (a whole number with
        integer latency). */
    float getLatencyInSamples() const noexcept;

    /** The filter orders of stage `stageIndex` (0 .. getNumStages() - 1). Any thread. */
    StageFilterOrders getStageFilterOrders (int stageIndex) const noexcept;

    int getNumStages() const noexcept { return static_cast<int> (mStages.size()); }
    int getOversamplingFactor() const noexcept { return 1 << getNumStages(); }

private:
    class Stage;

    float _getUncompensatedLatency() const noexcept;

    int mNumChannels;
    bool mUseIntegerLatency;
    bool mReady = false;
    std::vector<std::unique_ptr<Stage>> mStages;
    juce::AudioBuffer<float> mPassThrough;
    float mFractionalDelay = 0.0f;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Thiran> mDelay { 8 };

    JUCE_DECLARE_NON_COPYABLE (ZRTHalfBandOversampler)
};
