#pragma once

#include "audio/dsp/ZRTFunctionalFadeOut.h"

#include <functional>

class ZRTProcessorInterface;
class ZRTProcessorNodeBase;

/** A node's click-free reset: an input fade that, once it has faded out, calls the node's reset
    callback and fades back in, and an output fade that follows it. Both fades last 0.04 s and
    start unmuted (pass-through).

    Threads: built on the message thread with the node; the fades and the callback run on the
    audio thread inside the node's block, and `startFadeOuts` is called there too (the node's
    transport hooks). Nothing here allocates after construction. */
class ZRTProcessorNodePlaybackResetHelper
{
public:
    static constexpr float fadeSeconds = 0.04f;

    ZRTProcessorNodePlaybackResetHelper (ZRTProcessorInterface* processorInterface, ZRTProcessorNodeBase& node,
                                         std::function<void()> resetCallback);

    /** Prepares both fades for a rate and block size (never allocates). */
    void prepare (float sampleRate, float blockSize) noexcept;

    /** Starts both fades out; the input fade's completion triggers the reset. Audio thread. */
    void startFadeOuts() noexcept;

    /** Runs the input fade over a stereo chunk; when it has just faded out, resets the node and
        fades back in. Audio thread. */
    void processInputFade (float* left, float* right, int numSamples) noexcept;

    /** Runs the output fade; when it has just faded out, fades it back in. Audio thread. */
    void processOutputFade (float* left, float* right, int numSamples) noexcept;
    /** Whether processInputFade may reset the node in the coming chunk: only while the input's
        fade-out runs or has just ended. Audio thread. */
    bool mayResetInNextInputFade() const noexcept { return mInputFade.isFadingOut() || mInputFade.isFadeOutComplete(); }

    /** Calls the reset callback at once (no fade). Audio thread. */
    void resetNow() const;

    ZRTFunctionalFadeOut& getInputFade() noexcept { return mInputFade; }
    ZRTFunctionalFadeOut& getOutputFade() noexcept { return mOutputFade; }
    ZRTProcessorNodeBase& getNode() const noexcept { return mNode; }
    ZRTProcessorInterface* getProcessorInterface() const noexcept { return mProcessorInterface; }

private:
    ZRTProcessorInterface* mProcessorInterface;
    ZRTProcessorNodeBase& mNode;
    std::function<void()> mResetCallback;
    ZRTFunctionalFadeOut mInputFade { fadeSeconds };
    ZRTFunctionalFadeOut mOutputFade { fadeSeconds };

    JUCE_DECLARE_NON_COPYABLE (ZRTProcessorNodePlaybackResetHelper)
};
