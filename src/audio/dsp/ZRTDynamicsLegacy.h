#pragma once

#include "audio/dsp/ZRTPeakFollower.h"

/** A per-channel gain computer: two peak followers detect the levels, a static curve in dB maps
    each level, and the difference is applied as gain. A plain value type; audio thread. */
class ZRTDynamicsLegacy
{
public:
    enum CurveType : int { compressor = 0, limiter = 1, upwardCompressor = 2, expander = 3, upwardExpander = 4 };

    ZRTDynamicsLegacy() = default;

    /** One stereo frame in place. */
    void processSample (float& left, float& right) noexcept;

    /** numSamples stereo frames in place (two different channels): the same as processSample
        for each, with the choice of path made once per block. */
    void processBlock (float* left, float* right, int numSamples) noexcept;

    /** The static curve: level in dB to output level in dB (0 dB for an unknown curve type). */
    float calcCurve (float x) const noexcept;

    /** Sets threshold, ratio, knee half-width and range; derives knee bounds and slope. */
    void setCurve (float threshold, float ratio, float kneeHalfWidth, float range) noexcept;

    /** Sets every curve field as given, for owners that need the exact stored values. */
    void setCurveFields (float threshold, float ratio, float kneeHalfWidth, float kneeLow, float kneeHigh,
                         float range, float slope) noexcept;

    /** Level in dB of an envelope, limited below at -100. */
    static float levelDecibels (float envelope) noexcept;

    ZRTPeakFollower& getFollower (int index) noexcept { return mFollowers[index & 1]; }

    void setCurveType (int type) noexcept { mCurveType = type; }
    int getCurveType() const noexcept { return mCurveType; }
    void setStereoLink (bool shouldLink) noexcept { mStereoLink = shouldLink; }

    float getThreshold() const noexcept { return mThreshold; }
    float getRatio() const noexcept { return mRatio; }
    float getSlope() const noexcept { return mSlope; }
    /** The detected levels of the latest frame, in dB. */
    float getLevelLeft() const noexcept;
    float getLevelRight() const noexcept;
    float getGainLeft() const noexcept { return mGainLeft; }
    float getGainRight() const noexcept { return mGainRight; }

private:
    /** The gain for a level in dB: 10^(change / 20), exactly 1 where the curve returns its input. */
    float gainForLevel (float level) const noexcept;

    /** The unlinked gain of an envelope: 1 below the curve's identity bound, else from its level. */
    float gainForEnvelope (float envelope) const noexcept
    {
        return envelope < mIdentityBelowEnvelope ? 1.0f : gainForLevel (levelDecibels (envelope));
    }

    ZRTPeakFollower mFollowers[2];
    int mCurveType = compressor;
    bool mStereoLink = false;
    float mThreshold = 0.0f;
    float mRatio = 1.0f;
    float mKneeHalfWidth = 0.0f;
    float mKneeLow = 0.0f;
    float mKneeHigh = 0.0f;
    float mRange = 0.0f;
    float mSlope = 0.0f;
    float mLevelLeft = -100.0f;
    float mLevelRight = -100.0f;
    float mGainLeft = 1.0f;
    float mGainRight = 1.0f;
    /** Envelopes under this have gain 1 (0: never assumed); derived from the curve. */
    float mIdentityBelowEnvelope = 0.0f;
    /** The latest envelopes, whose levels are taken only when read. */
    float mPendingEnvelope[2] { 0.0f, 0.0f };
    bool mLevelsPending = false;
    bool mIdentityBoundKnown = false;
};
