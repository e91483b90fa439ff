#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#if defined(__SSE__) || defined(_M_X64)
 #include <xmmintrin.h>
#endif

/** Flushes denormals to zero for its lifetime, as juce::ScopedNoDenormals does, but on x86 leaves
    the control register alone when the caller has already set the flush bits: nested inside a
    processor's block, the write and the restore (each a register load that stalls the pipeline)
    then happen once per host block instead of once per stage. Any thread; no allocation. */
class ZRTNoDenormalsGuard
{
public:
#if defined(__SSE__) || defined(_M_X64)
    ZRTNoDenormalsGuard() noexcept : mPrevious (_mm_getcsr())
    {
        if ((mPrevious & flushBits) != flushBits)
        {
            _mm_setcsr (mPrevious | flushBits);
            mRestore = true;
        }
    }

    ~ZRTNoDenormalsGuard() noexcept
    {
        if (mRestore)
            _mm_setcsr (mPrevious);
    }
#endif

    ZRTNoDenormalsGuard (const ZRTNoDenormalsGuard&) = delete;
    ZRTNoDenormalsGuard& operator= (const ZRTNoDenormalsGuard&) = delete;

private:
#if defined(__SSE__) || defined(_M_X64)
    static constexpr unsigned int flushBits = 0x8040; // flush-to-zero and denormals-are-zero
    unsigned int mPrevious;
    bool mRestore = false;
#else
    juce::ScopedNoDenormals mNoDenormals;
#endif
};
