/*
 * Applies a linear gain ramp to up to two channels, driven by two atomic flags (muted, fading out)
 * and a sample position that carries across blocks. startFadeOut and startFadeIn reset the
 * position and set the flags; processBlock walks the ramp and flips the flags when it ends. A
 * finished fade-out leaves muted and fading-out both set, with the completion flag raised. The
 * fade-in state is muted with fading-out clear: it waits out the delay, ramps up, then clears
 * muted and the completion flag.
 */
#include "audio/dsp/ZRTFunctionalFadeOut.h"

#include <algorithm>

void ZRTFunctionalFadeOut::startFadeOut() noexcept
{
    // A fade-out that has already finished is left alone, so the output stays silent instead of
    // jumping back to full level and fading again.
    if (mIsMuted.load (std::memory_order_relaxed) && mFadeOut.load (std::memory_order_relaxed))
        return;

    mPosition = 0;
    mIsMuted.store (false, std::memory_order_release);
    mFadeOut.store (true, std::memory_order_release);
}

void ZRTFunctionalFadeOut::startFadeIn() noexcept
{
    // Only a muted or fading-out object has a level to come back from; an idle one (both flags
    // clear) is already passing audio.
    if (! (mIsMuted.load (std::memory_order_relaxed) || mFadeOut.load (std::memory_order_relaxed)))
        return;

    mPosition = 0;
    // Muted with fading-out clear is the fade-in state; processBlock's second loop runs only while
    // muted.
    mIsMuted.store (true, std::memory_order_release);
    mFadeOut.store (false, std::memory_order_release);
}

int ZRTFunctionalFadeOut::getFadeLengthSamples() const noexcept
{
    // In single precision, so that 0.04 s at 44.1 kHz is exactly 1764 samples.
    const float samples = mFadeTime * mSampleRate;

    // A zero, negative or NaN product fails this test and gives a one-sample fade.
    if (! (samples >= 1.0f))
        return 1;

    // The cap keeps the cast to int in range.
    return (int) std::min (samples, 1.0e9f);
}

void ZRTFunctionalFadeOut::processBlock (float* left, float* right, int numSamples) noexcept
{
    auto muted = mIsMuted.load (std::memory_order_relaxed);
    const auto fadingOut = mFadeOut.load (std::memory_order_relaxed);

    // Neither fading nor muted, as in nearly every block: nothing to do, not even the length.
    if (! fadingOut && ! muted)
        return;

    const auto length = getFadeLengthSamples();
    const auto lengthF = (float) length;

    auto apply = [left, right] (int i, float gain) noexcept
    {
        if (left != nullptr)  left[i] *= gain;
        if (right != nullptr) right[i] *= gain;
    };

    if (fadingOut)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            if (muted)
            {
                apply (i, 0.0f);
                continue;
            }

            // With length 1764, sample 0 gets 1.0 and position 1763 gets 1/1764; every later
            // sample of the block is zeroed.
            apply (i, std::clamp (1.0f - (float) mPosition / lengthF, 0.0f, 1.0f));

            if (++mPosition >= length)
            {
                muted = true;
                mIsMuted.store (true, std::memory_order_release);
                mFadeOutComplete.store (true, std::memory_order_release);
            }
        }

        return;
    }

    const auto delay = mFadeInDelay.load (std::memory_order_relaxed);

    for (int i = 0; i < numSamples; ++i)
    {
        // Once the fade-in completes, the rest of the block passes untouched.
        if (! muted)
            break;

        // With delay 100 and length 1764, positions 0 to 99 are silent and position 100 gets 0.
        // Gain then rises by 1/1764 per sample, and the fade ends once the position reaches 1864.
        const auto gain = mPosition < delay ? 0.0f
                                            : std::clamp ((float) (mPosition - delay) / lengthF, 0.0f, 1.0f);
        apply (i, gain);
        ++mPosition;

        if (mPosition >= length && mPosition >= delay + length)
        {
            muted = false;
            mFadeOutComplete.store (false, std::memory_order_release);
            mIsMuted.store (false, std::memory_order_release);
        }
    }
}
