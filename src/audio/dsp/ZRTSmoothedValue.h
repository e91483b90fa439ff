#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>

/** The parameter ramp of every DSP block: a linear and a multiplicative juce::SmoothedValue with a
    switch choosing which one is active. Only the active ramp is advanced, read or set; the ramp
    length is shared by both.

    Unlike juce::SmoothedValue in JUCE 7, a new target that is only approximately equal to the
    present one (within the smallest normal float absolutely, or float epsilon relatively) changes
    nothing, so that a value re-sent every block does not restart its ramp.

    A plain value type; every function runs on the audio thread and never blocks or allocates. */
class ZRTSmoothedValue
{
public:
    using LinearRamp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    using MultiplicativeRamp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

    ZRTSmoothedValue() noexcept = default;

    /** Chooses the active ramp. Neither ramp's value is touched. */
    void setMultiplicative (bool shouldBeMultiplicative) noexcept { mMultiplicative = shouldBeMultiplicative; }
    bool isMultiplicative() const noexcept { return mMultiplicative; }

    /** Sets the ramp length of both ramps in samples and ends any running ramp at its target. */
    void reset (int numSteps) noexcept
    {
        mRampLength = numSteps;
        mLinear.reset (numSteps);
        mMultiplicativeRamp.reset (numSteps);
    }

    int getRampLength() const noexcept { return mRampLength; }

    /** Starts a ramp of the active kind towards newValue (or jumps there with a ramp length of 0). */
    void setTargetValue (float newValue) noexcept
    {
        if (isApproximatelyEqual (newValue, getTargetValue()))
            return;

        if (mMultiplicative)
            mMultiplicativeRamp.setTargetValue (newValue);
        else
            mLinear.setTargetValue (newValue);
    }

    /** Sets value and target of the active ramp without a ramp. */
    void setCurrentAndTargetValue (float newValue) noexcept
    {
        if (mMultiplicative)
            mMultiplicativeRamp.setCurrentAndTargetValue (newValue);
        else
            mLinear.setCurrentAndTargetValue (newValue);
    }

    /** Sets value and target of both ramps without a ramp (used when preparing). */
    void setBothCurrentAndTargetValue (float newValue) noexcept
    {
        mLinear.setCurrentAndTargetValue (newValue);
        mMultiplicativeRamp.setCurrentAndTargetValue (newValue);
    }

    /** Advances the active ramp by one step and returns its new value. */
    float getNextValue() noexcept
    {
        return mMultiplicative ? mMultiplicativeRamp.getNextValue() : mLinear.getNextValue();
    }

    /** Writes the active ramp's next numSamples values (as that many getNextValue calls, bit
        for bit) into destination. The ramp runs as a local copy, so that its state stays in
        registers instead of going through memory every step. */
    void fillNextValues (float* destination, int numSamples) noexcept
    {
        if (mMultiplicative)
            fillFrom (mMultiplicativeRamp, destination, numSamples);
        else
            fillFrom (mLinear, destination, numSamples);
    }

    /** Advances the active ramp by numSamples single steps (the same state as that many
        getNextValue calls; skip() lands elsewhere by rounding) and returns its new value. */
    float advance (int numSamples) noexcept
    {
        return mMultiplicative ? advanceRamp (mMultiplicativeRamp, numSamples) : advanceRamp (mLinear, numSamples);
    }

    /** Advances the active ramp by numSamples steps and returns its new value. */
    float skip (int numSamples) noexcept
    {
        return mMultiplicative ? mMultiplicativeRamp.skip (numSamples) : mLinear.skip (numSamples);
    }

    float getCurrentValue() const noexcept
    {
        return mMultiplicative ? mMultiplicativeRamp.getCurrentValue() : mLinear.getCurrentValue();
    }

    float getTargetValue() const noexcept
    {
        return mMultiplicative ? mMultiplicativeRamp.getTargetValue() : mLinear.getTargetValue();
    }

    /** True while the active ramp has steps left. */
    bool isSmoothing() const noexcept
    {
        return mMultiplicative ? mMultiplicativeRamp.isSmoothing() : mLinear.isSmoothing();
    }

    /** The comparison used by setTargetValue (JUCE 8's approximatelyEqual with its default
        tolerances; non-finite values compare exactly). */
    static bool isApproximatelyEqual (float a, float b) noexcept
    {
        if (! (std::isfinite (a) && std::isfinite (b)))
            return a == b;

        const auto difference = std::abs (a - b);
        return difference <= std::numeric_limits<float>::min()
            || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    }

private:
    template <typename Ramp>
    static void fillFrom (Ramp& ramp, float* destination, int numSamples) noexcept
    {
        auto local = ramp;
        for (int i = 0; i < numSamples; ++i)
            destination[i] = local.getNextValue();
        ramp = local;
    }

    template <typename Ramp>
    static float advanceRamp (Ramp& ramp, int numSamples) noexcept
    {
        auto local = ramp;
        auto value = local.getCurrentValue();
        for (int i = 0; i < numSamples; ++i)
            value = local.getNextValue();
        ramp = local;
        return value;
    }

    bool mMultiplicative = false;
    LinearRamp mLinear { 0.0f };
    MultiplicativeRamp mMultiplicativeRamp { 1.0f };
    int mRampLength = 0;
};
