#pragma once

#include "audio/dsp/ZRTDSPBase.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

/** A unipolar (0..1) LFO with four shapes (sine, triangle, falling saw, square), a continuous
    morph between neighbours, a per-cycle random variation, a phase offset, a depth that may
    invert the shape, a looping, one-shot or free-running phase, and an optional linear fade.
    It advances by any number of samples per call, so its owner chooses the control rate.

    The settings are public fields written by the owner between calls, on the audio thread.
    getNextSample never blocks or allocates: the random windows are fixed three-value arrays. */
class ZRTMorphingLFO : public ZRTDSPBase<0>
{
public:
    static constexpr int sineTableSize = 2048;

    /** One period of 0.5 + 0.5 sin, filled at library load in single precision. */
    static const std::array<float, sineTableSize>& mSineTable;

    enum Shape : std::uint32_t { sine = 0, triangle = 1, saw = 2, square = 3 };
    enum PhaseMode : int { loop = 0, oneShot = 1, freeRunning = 2 };

    /** Three per-cycle random values: element 0 the previous cycle, 1 this one, 2 the next. */
    struct RandomWindow
    {
        std::array<float, 3> values {};

        float operator[] (std::size_t i) const noexcept { return values[i]; }
        float& operator[] (std::size_t i) noexcept { return values[i]; }
        float back() const noexcept { return values[2]; }

        /** Drops the oldest value and appends a new one. */
        void push (float v) noexcept
        {
            values[0] = values[1];
            values[1] = values[2];
            values[2] = v;
        }
    };

    ZRTMorphingLFO();

    /** Stores the rates and refills the random windows with 12 draws; the phase, the settings
        and the fade are left alone. Never allocates. */
    void prepareToPlay (float sampleRate, float blockSize) override;

    /** Advances the phase by numSamples and returns the output 0..1. */
    float getNextSample (double numSamples) noexcept;

    /** getNextSample on each of count LFOs, with the same results bit for bit. The fixed-shape
        sines among them (the chorus voices' LFOs) are evaluated side by side where the machine
        has AVX2: a law pass runs up to 50 of them per chunk, and one by one their long chains
        of dependent steps dominate the cost of short chunks. Never allocates. */
    static void getNextSamples (ZRTMorphingLFO* const* lfos, std::size_t count, double numSamples, float* out) noexcept;

    /** A sine (fixed, or a morph that lands on the sine alone) with no random amount and no
        fade under way: what the chorus law makes of its LFOs each chunk without randomisation. */
    bool isPlainSine() const noexcept;

    /** getNextSamples for LFOs that are all plain sines (the caller knows: it has just set
        them so), eight lanes at a time; false, with nothing touched, where the machine or the
        lane limit gives no eight-lane batch or there are more than 64. Never allocates.

        `loopingAtFullDepth`: the caller has also set every one to loop at depth 1 with a fade
        gain of 1, and prepared them all at one sample rate, as the chorus law and its engine
        do; those settings are then taken as given rather than read back from each LFO, and the
        random window index (unread without a random amount) is left as it is. */
    static bool getNextPlainSines (ZRTMorphingLFO* const* lfos, std::size_t count, double numSamples, float* out,
                                   bool loopingAtFullDepth = false) noexcept;

    /** Caps the lanes getNextSamples evaluates together (8 with AVX2, 1 for one by one), for
        every LFO in the process; each width gives the same samples. For tests and benchmarks. */
    static void limitBatchLaneWidth (int lanes) noexcept;

    /** The phase part of getNextSample: advances the phase, wrapping it and moving the random
        windows as the phase mode says. */
    void advancePhase (double numSamples) noexcept
    {
        bool wrapped = false;
        mPhase = advancedPhase (mPhase, mRate, mSampleRate, numSamples, mPhaseMode, wrapped);

        if (wrapped)
            advanceRandomWindows();
    }

    /** Where a phase goes in numSamples at a rate and sample rate, in a phase mode; wrapped
        tells whether a looping phase passed the end of its cycle (its random windows then move). */
    static double advancedPhase (double phase, double rate, float sampleRate, double numSamples, int phaseMode, bool& wrapped) noexcept
    {
        if (sampleRate > 0.0f)
            phase += (rate / (double) sampleRate) * numSamples;

        // A NaN or infinite rate would leave the phase unusable for good.
        if (! std::isfinite (phase))
            phase = 0.0;

        if (phaseMode == oneShot)
        {
            if (phase > 1.0)
                phase = 1.0;
        }
        else if (phaseMode == loop && phase > 1.0)
        {
            phase = std::clamp (phase - std::floor (phase), 0.0, 0.9999999999999998);
            wrapped = true;
        }

        return phase;
    }

    /** The output formula for a shape value under a depth (before the fade): value x depth for
        depth >= 0, value x depth - max(depth, -1) below. */
    static float applyDepth (float value, float depth) noexcept;

    /** The fraction of a phase value as the shapes see it in a phase mode. */
    static float fractionOf (float v, int phaseMode) noexcept;

    /** The rational sine approximation used by the random sine's warp, for a in -pi..pi. */
    static float approximateSine (float a) noexcept;

    /** Table lookup of 0.5 + 0.5 sin(2 pi p), linear interpolation, wrapping at p = 1. */
    static float tableSine (float position) noexcept;

    /** The evaluated shape alone (no phase advance, depth or fade), for a shape index. */
    float evaluateShape (std::uint32_t shape, float v) const noexcept;

    // Settings, written by the owner.
    double mPhase = 0.0;
    float mLastShapeValue = 0.5f;
    double mRate = 1.0;
    double mPhaseOffset = 0.0;
    float mMorph = 0.0f;
    float mRandomAmount = 0.0f;
    float mDepth = 1.0f;
    std::int32_t mFadeLength = 0;
    bool mIsFading = false;
    bool mFadeOut = false;
    std::int32_t mFadePosition = 0;
    float mFadeGain = 1.0f;
    bool mUseFixedShape = false;
    std::uint32_t mFixedShape = sine;
    juce::Random mRandom { 1 };
    std::size_t mRandomIndex = 0;
    RandomWindow mRandomA, mRandomB, mRandomC, mRandomD;
    std::int32_t mPhaseMode = loop;

private:
    /** The phase advance of a run of LFOs in step in a batch, worked out once for the run. */
    struct StepRun
    {
        const ZRTMorphingLFO* source = nullptr;
        double from = 0.0, to = 0.0;
        bool wrapped = false;
    };

    /** Advances an LFO of a batch by the run's advance when it runs in step with the run's
        first; else it starts a new run. settingsShared: every LFO of the batch has one sample
        rate and phase mode, so that only phase and rate are compared. */
    void advanceWithRun (StepRun& run, double numSamples, bool settingsShared = false) noexcept;

    float _sine (float v, float r) const noexcept;
    float triangleShape (float x, float r) const noexcept;
    float sawShape (float x, float r) const noexcept;
    float squareShape (float x, float r) const noexcept;
    void advanceRandomWindows() noexcept;
    /** The rest of getNextSample after the phase advance (numSamples moves a running fade). */
    float evaluateAtPhase (double numSamples) noexcept;
    /** The evaluated position: phase plus offset, and the random window it selects. */
    float positionForEvaluation() noexcept;
    /** After the shape: depth, fade and limits (numSamples moves a running fade). */
    float finishOutput (float shapeValue, double numSamples) noexcept;
};
