#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

/** An envelope follower for one channel. Modes 0 and 1 are a one-pole attack/release follower;
    modes 2 and 3 smooth a decaying peak hold. Envelope and hold fall smoothly to exactly 0 below
    about -96 dB (soft-zero rule), so they never linger as denormals.
    A plain value type; the audio thread processes, never blocks. */
class ZRTPeakFollower
{
public:
    ZRTPeakFollower() = default;

    /** Stores the sample rate and sets envelope and hold to the reset value. */
    void prepare (float sampleRate) noexcept;

    /** Feeds one sample (its magnitude) and returns the new envelope. Inline: owners call it
        for every frame. */
    float processSampleAbs (float x) noexcept
    {
        // A NaN or infinite sample would poison the envelope for good: NaN counts as silence,
        // infinity as the loudest finite level.
        auto a = std::abs (x);
        if (! (a <= std::numeric_limits<float>::max())) [[unlikely]]
            a = std::isnan (a) ? 0.0f : std::numeric_limits<float>::max();

        switch (mMode)
        {
            case 0:
            case 1:
            {
                const auto k = a > mEnvelope ? mAttackCoefficient : mReleaseCoefficient;
                mEnvelope = a + (mEnvelope - a) * k;
                break;
            }
            case 2:
                mHold = softZero (std::max (mReleaseCoefficient * mHold, a));
                mEnvelope = mAttackCoefficient * mEnvelope + (1.0f - mAttackCoefficient) * mHold;
                break;
            case 3:
                mHold = softZero (std::max (mReleaseCoefficient * mHold + (1.0f - mReleaseCoefficient) * a, a));
                mEnvelope = mAttackCoefficient * mEnvelope + (1.0f - mAttackCoefficient) * mHold;
                break;
            default:
                break;
        }

        mEnvelope = softZero (mEnvelope);
        return mEnvelope;
    }

    /** Recomputes the attack coefficient exp(timeConstant / samples) only when the time changed;
        0 for a time that is not positive. */
    void setAttackSamples (float samples) noexcept;
    void setReleaseSamples (float samples) noexcept;

    /** The follower's fall to zero: 0 below the smallest normal float, a smooth ramp below 1.6e-5. */
    static float softZero (float v) noexcept
    {
        if (v < smallestNormal)
            return 0.0f;

        if (v <= softZeroKnee)
            return v * ((v - smallestNormal) * 0.99999988f / softZeroKnee);

        return v;
    }

    static constexpr float smallestNormal = 1.1754944e-38f;
    static constexpr float softZeroKnee = 1.6e-5f;

    void setMode (int mode) noexcept { mMode = mode; }
    int getMode() const noexcept { return mMode; }
    void setResetValue (float value) noexcept { mResetValue = value; }
    void setTimeConstant (float value) noexcept { mTimeConstant = value; }

    float getEnvelope() const noexcept { return mEnvelope; }
    float getAttackCoefficient() const noexcept { return mAttackCoefficient; }
    float getReleaseCoefficient() const noexcept { return mReleaseCoefficient; }
    float getSampleRate() const noexcept { return mSampleRate; }

private:
    static float coefficientFor (float timeConstant, float samples) noexcept;

    float mTimeConstant = -2.0f;
    float mEnvelope = 0.0f;
    float mResetValue = 0.0f;
    float mHold = 0.0f;
    int mMode = 3;
    float mAttackCoefficient = 0.0f;
    float mReleaseCoefficient = 0.0f;
    float mAttackSamples = -1.0f;
    float mReleaseSamples = -1.0f;
    float mSampleRate = 0.0f;
};
