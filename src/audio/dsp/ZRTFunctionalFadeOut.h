#pragma once

#include "audio/dsp/ZRTDSPBase.h"

#include <atomic>

/** A linear stereo fade with a completion flag. A fade-out ends muted (the output stays silent)
    until a fade-in is started; an unmuted fade in the fade-in direction passes audio untouched.
    A fade-in can keep the first `fadeInDelay` samples silent (a latency to wait out).

    processBlock runs on the audio thread; startFadeOut/startFadeIn are called by the owner under
    its processing lock, so they never overlap processBlock. The three flags are atomics because
    other threads poll them (the processor's wait for a fade-out, a node's reset logic). */
class ZRTFunctionalFadeOut : public ZRTDSPBase<0>
{
public:
    ZRTFunctionalFadeOut() = default;
    explicit ZRTFunctionalFadeOut (float fadeTimeSeconds) noexcept : mFadeTime (fadeTimeSeconds) {}

    /** Starts fading out from full level, unless a fade-out has already finished (muted). */
    void startFadeOut() noexcept;

    /** Turns a muted or fading-out object into a fade-in from silence; otherwise does nothing. */
    void startFadeIn() noexcept;

    /** Audio thread; never blocks or allocates. Null channel pointers are skipped. */
    void processBlock (float* left, float* right, int numSamples) noexcept;

    /** Fade length in samples: trunc(fade time x sample rate), at least 1 so that a zero sample
        rate cannot divide by zero. */
    int getFadeLengthSamples() const noexcept;

    void setFadeTime (float seconds) noexcept { mFadeTime = seconds; }
    float getFadeTime() const noexcept { return mFadeTime; }

    void setFadeInDelay (int samples) noexcept { mFadeInDelay.store (samples < 0 ? 0 : samples, std::memory_order_relaxed); }
    int getFadeInDelay() const noexcept { return mFadeInDelay.load (std::memory_order_relaxed); }

    bool isMuted() const noexcept { return mIsMuted.load (std::memory_order_acquire); }
    bool isFadingOut() const noexcept { return mFadeOut.load (std::memory_order_acquire); }
    bool isFadeOutComplete() const noexcept { return mFadeOutComplete.load (std::memory_order_acquire); }

    /** Clears the completion flag and tells whether it was set (owners poll it once per block). */
    bool consumeFadeOutComplete() noexcept
    {
        // Asked every block: a plain load first spares the locked exchange while no fade completes.
        return mFadeOutComplete.load (std::memory_order_acquire) && mFadeOutComplete.exchange (false, std::memory_order_acq_rel);
    }
    void clearFadeOutComplete() noexcept { mFadeOutComplete.store (false, std::memory_order_release); }

    int getPosition() const noexcept { return mPosition; }

private:
    std::atomic<bool> mIsMuted { false };
    std::atomic<bool> mFadeOut { false };
    std::atomic<bool> mFadeOutComplete { false };
    int mPosition = 0;
    float mFadeTime = 0.04f;
    std::atomic<int> mFadeInDelay { 0 };
};
