/*
 * Drives a node's click-free reset on the audio thread. startFadeOuts starts both fades out. When
 * processInputFade finds its fade fully out, it runs the reset callback and fades the input back
 * in. processOutputFade only fades its own signal back in and never resets anything.
 */
#include "audio/dsp/ZRTProcessorNodePlaybackResetHelper.h"

ZRTProcessorNodePlaybackResetHelper::ZRTProcessorNodePlaybackResetHelper (ZRTProcessorInterface* processorInterface,
                                                                          ZRTProcessorNodeBase& node,
                                                                          std::function<void()> resetCallback)
    : mProcessorInterface (processorInterface),
      mNode (node),
      mResetCallback (std::move (resetCallback))
{
    mInputFade.setFadeInDelay (0);
    mOutputFade.setFadeInDelay (0);
}

void ZRTProcessorNodePlaybackResetHelper::prepare (float sampleRate, float blockSize) noexcept
{
    // The qualified call runs the ZRTDSPBase<0> version of prepareToPlay on each fade, not any
    // override that ZRTFunctionalFadeOut may have.
    mInputFade.ZRTDSPBase<0>::prepareToPlay (sampleRate, blockSize);
    mOutputFade.ZRTDSPBase<0>::prepareToPlay (sampleRate, blockSize);
}

void ZRTProcessorNodePlaybackResetHelper::startFadeOuts() noexcept
{
    mInputFade.startFadeOut();
    mOutputFade.startFadeOut();
}

void ZRTProcessorNodePlaybackResetHelper::processInputFade (float* left, float* right, int numSamples) noexcept
{
    mInputFade.processBlock (left, right, numSamples);

    // The reset runs while the input is fully muted, so the jump in state is not heard; the fade
    // back in starts in the same chunk.
    if (mInputFade.consumeFadeOutComplete())
    {
        resetNow();
        mInputFade.startFadeIn();
    }
}

void ZRTProcessorNodePlaybackResetHelper::processOutputFade (float* left, float* right, int numSamples) noexcept
{
    mOutputFade.processBlock (left, right, numSamples);

    if (mOutputFade.consumeFadeOutComplete())
        mOutputFade.startFadeIn();
}

void ZRTProcessorNodePlaybackResetHelper::resetNow() const
{
    // With an empty callback, a reset does nothing.
    if (mResetCallback)
        mResetCallback();
}
