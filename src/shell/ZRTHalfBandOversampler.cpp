#include "shell/ZRTHalfBandOversampler.h"

#include "audio/dsp/ZRTSymmetricSum.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using SymmetricSum = void (*) (const float* base, int span, const float* taps, int numTaps, float* out,
                               int count) noexcept;

void symmetricSumReference (const float* base, int span, const float* taps, int numTaps, float* out, int count) noexcept
{
    zrtSymmetricSumScalar<ZRTScalarArch> (base, span, taps, numTaps, out, 0, count);
}

/** The sum kernel for the widest architecture the machine offers up to `limit`. */
SymmetricSum symmetricSumFor (ZRTVectorArch limit) noexcept
{
    const auto* kernel = ZRTVectorDispatch::pick (&ZRTVectorUnit::symmetricSum, limit);
    return kernel != nullptr ? kernel->sum : symmetricSumReference;
}

} // namespace

// Named, not anonymous: the stages (declared in the header) hold these as members, and a member
// of a type without linkage would tie the class to this one source.
namespace ZRTHalfBandDesign
{
/** One half-band filter as the framework's stage uses it: the even taps below the centre, the
    distance between the oldest and newest sample of a sum, the centre tap and the delay (in
    samples at the filter's input rate) of the sample it weighs. */
struct HalfBandFilter
{
    std::vector<float> mTaps;
    int mSpan = 0;
    float mCentre = 0.0f;
    int mCentreDelay = 0;
    size_t mOrder = 0;
};
} // namespace ZRTHalfBandDesign

namespace
{
using ZRTHalfBandDesign::HalfBandFilter;

/** `upsampling` picks where the framework reads the centre sample: the up stage from its state
    (the newest sample but `centreDelay`), the down stage from a ring of the odd input samples. */
HalfBandFilter makeHalfBandFilter (float transitionWidth, float stopbandDecibels, bool upsampling)
{
    const auto coefficients = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth,
                                                                                                        stopbandDecibels);
    const float* fir = coefficients->getRawCoefficients();
    const size_t length = coefficients->getFilterOrder() + 1;
    const size_t half = length / 2;

    // The designs have 4n + 3 taps: the pairs sit on even positions and the centre is odd.
    jassert (length % 4 == 3);

    HalfBandFilter filter;
    filter.mOrder = coefficients->getFilterOrder();
    filter.mSpan = static_cast<int> ((length - 1) / 2);
    filter.mCentre = fir[half];
    filter.mCentreDelay = upsampling ? static_cast<int> ((length - 2 - half) / 2) : static_cast<int> (half / 2 + 1);

    for (size_t k = 0; k < half; k += 2)
        filter.mTaps.push_back (fir[k]);

    return filter;
}

/** The framework's half-band designs without maximum quality: the first stage has half the
    transition width, every later stage 8 dB more stop-band attenuation. */
struct StageDesign
{
    float mTransitionUp, mStopbandUp, mTransitionDown, mStopbandDown;
};

StageDesign designOfStage (int stageIndex) noexcept
{
    const float widthScale = stageIndex == 0 ? 0.5f : 1.0f;
    return { 0.12f * widthScale, -70.0f + 8.0f * (float) stageIndex, 0.15f * widthScale,
             -60.0f + 8.0f * (float) stageIndex };
}
} // namespace

//==============================================================================
/** One 2x stage. Its buffer holds the oversampled samples: written by up-sampling, read by
    down-sampling, as the framework's stage buffer. */
class ZRTHalfBandOversampler::Stage
{
public:
    Stage (int numChannels, int stageIndex)
        : mNumChannels (numChannels),
          mSum (symmetricSumFor (ZRTVectorArch::avx512))
    {
        const auto design = designOfStage (stageIndex);
        mUp = makeHalfBandFilter (design.mTransitionUp, design.mStopbandUp, true);
        mDown = makeHalfBandFilter (design.mTransitionDown, design.mStopbandDown, false);
    }

    void limitVectorArchitecture (ZRTVectorArch widest) noexcept { mSum = symmetricSumFor (widest); }

    void initProcessing (int maximumInput)
    {
        mMaximumInput = maximumInput;
        mBuffer.setSize (mNumChannels, 2 * maximumInput, false, false, true);
        mUpHistory.assign (static_cast<size_t> (mNumChannels * _upStride()), 0.0f);
        mDownEvenHistory.assign (static_cast<size_t> (mNumChannels * _downEvenStride()), 0.0f);
        mDownOddHistory.assign (static_cast<size_t> (mNumChannels * _downOddStride()), 0.0f);
        mScratch.assign (static_cast<size_t> (maximumInput), 0.0f);
    }

    void reset() noexcept
    {
        mBuffer.clear();
        std::fill (mUpHistory.begin(), mUpHistory.end(), 0.0f);
        std::fill (mDownEvenHistory.begin(), mDownEvenHistory.end(), 0.0f);
        std::fill (mDownOddHistory.begin(), mDownOddHistory.end(), 0.0f);
    }

    float getLatencyInSamples() const noexcept { return static_cast<float> (mUp.mOrder + mDown.mOrder) * 0.5f; }

    StageFilterOrders getFilterOrders() const noexcept
    {
        return { static_cast<int> (mUp.mOrder), static_cast<int> (mDown.mOrder) };
    }

    juce::dsp::AudioBlock<float> getProcessedSamples (size_t numSamples) noexcept
    {
        return juce::dsp::AudioBlock<float> (mBuffer).getSubBlock (0, numSamples);
    }

    void processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
    {
        jassert (static_cast<int> (input.getNumChannels()) <= mNumChannels);
        jassert (static_cast<int> (input.getNumSamples()) <= mMaximumInput);

        const int numSamples = static_cast<int> (input.getNumSamples());
        const int span = mUp.mSpan;
        const float centre = mUp.mCentre;
        const int centreDelay = mUp.mCentreDelay;
        float* even = mScratch.data();

        for (size_t channel = 0; channel < input.getNumChannels(); ++channel)
        {
            const float* samples = input.getChannelPointer (channel);
            float* history = mUpHistory.data() + static_cast<int> (channel) * _upStride();
            float* current = history + span;
            float* output = mBuffer.getWritePointer (static_cast<int> (channel));

            for (int i = 0; i < numSamples; ++i)
                current[i] = 2 * samples[i];

            mSum (history, span, mUp.mTaps.data(), static_cast<int> (mUp.mTaps.size()), even, numSamples);

            for (int i = 0; i < numSamples; ++i)
            {
                output[2 * i] = even[i];
                output[2 * i + 1] = current[i - centreDelay] * centre;
            }

            std::memmove (history, history + numSamples, static_cast<size_t> (span) * sizeof (float));
        }
    }

    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
    {
        jassert (static_cast<int> (output.getNumChannels()) <= mNumChannels);
        jassert (static_cast<int> (output.getNumSamples()) <= mMaximumInput);

        const int numSamples = static_cast<int> (output.getNumSamples());
        const int span = mDown.mSpan;
        const float centre = mDown.mCentre;
        const int centreDelay = mDown.mCentreDelay;

        for (size_t channel = 0; channel < output.getNumChannels(); ++channel)
        {
            const float* oversampled = mBuffer.getReadPointer (static_cast<int> (channel));
            float* evenHistory = mDownEvenHistory.data() + static_cast<int> (channel) * _downEvenStride();
            float* oddHistory = mDownOddHistory.data() + static_cast<int> (channel) * _downOddStride();
            float* even = evenHistory + span;
            float* odd = oddHistory + centreDelay;
            float* samples = output.getChannelPointer (channel);

            for (int i = 0; i < numSamples; ++i)
            {
                even[i] = oversampled[2 * i];
                odd[i] = oversampled[2 * i + 1];
            }

            mSum (evenHistory, span, mDown.mTaps.data(), static_cast<int> (mDown.mTaps.size()), samples, numSamples);

            for (int i = 0; i < numSamples; ++i)
                samples[i] += odd[i - centreDelay] * centre;

            std::memmove (evenHistory, evenHistory + numSamples, static_cast<size_t> (span) * sizeof (float));
            std::memmove (oddHistory, oddHistory + numSamples, static_cast<size_t> (centreDelay) * sizeof (float));
        }
    }

private:
    int _upStride() const noexcept { return mUp.mSpan + mMaximumInput; }
    int _downEvenStride() const noexcept { return mDown.mSpan + mMaximumInput; }
    int _downOddStride() const noexcept { return mDown.mCentreDelay + mMaximumInput; }

    int mNumChannels;
    SymmetricSum mSum;
    HalfBandFilter mUp, mDown;
    int mMaximumInput = 0;
    juce::AudioBuffer<float> mBuffer;
    // Per channel: the samples a sum reaches back to, then room for a block.
    std::vector<float> mUpHistory, mDownEvenHistory, mDownOddHistory;
    std::vector<float> mScratch;
};

//==============================================================================
ZRTHalfBandOversampler::ZRTHalfBandOversampler (int numChannels, int numStages, bool useIntegerLatency)
    : mNumChannels (juce::jmax (1, numChannels)),
      mUseIntegerLatency (useIntegerLatency)
{
    const int stages = juce::jlimit (0, MAXIMUM_STAGES, numStages);

    for (int stage = 0; stage < stages; ++stage)
        mStages.push_back (std::make_unique<Stage> (mNumChannels, stage));
}

ZRTHalfBandOversampler::~ZRTHalfBandOversampler() = default;

void ZRTHalfBandOversampler::initProcessing (int maximumHostSamples)
{
    const int maximum = juce::jmax (1, maximumHostSamples);
    int stageInput = maximum;

    for (auto& stage : mStages)
    {
        stage->initProcessing (stageInput);
        stageInput *= 2;
    }

    mPassThrough.setSize (mNumChannels, mStages.empty() ? maximum : 0, false, false, true);

    // The framework's order: prepare the delay, set it, then reset everything.
    mDelay.prepare ({ 0.0, static_cast<juce::uint32> (maximum), static_cast<juce::uint32> (mNumChannels) });
    const float latency = _getUncompensatedLatency();
    mFractionalDelay = 1.0f - (latency - std::floor (latency));

    if (mFractionalDelay == 1.0f)
        mFractionalDelay = 0.0f;
    else if (mFractionalDelay < 0.618f)
        mFractionalDelay += 1.0f;

    mDelay.setDelay (mFractionalDelay);
    mReady = true;
    reset();
}

void ZRTHalfBandOversampler::limitVectorArchitecture (ZRTVectorArch widest) noexcept
{
    for (auto& stage : mStages)
        stage->limitVectorArchitecture (widest);
}

void ZRTHalfBandOversampler::reset() noexcept
{
    if (mReady)
    {
        for (auto& stage : mStages)
            stage->reset();

        mPassThrough.clear();
    }

    mDelay.reset();
}

float ZRTHalfBandOversampler::_getUncompensatedLatency() const noexcept
{
    // Summed stage by stage in float, as the framework does, so that the rounding agrees.
    float latency = 0.0f;
    size_t order = 1;

    for (const auto& stage : mStages)
    {
        order *= 2;
        latency += stage->getLatencyInSamples() / static_cast<float> (order);
    }

    return latency;
}

ZRTHalfBandOversampler::StageFilterOrders ZRTHalfBandOversampler::getStageFilterOrders (int stageIndex) const noexcept
{
    jassert (stageIndex >= 0 && stageIndex < getNumStages());
    return mStages[static_cast<size_t> (stageIndex)]->getFilterOrders();
}

float ZRTHalfBandOversampler::getLatencyInSamples() const noexcept
{
    const float latency = _getUncompensatedLatency();
    return mUseIntegerLatency ? latency + mFractionalDelay : latency;
}

juce::dsp::AudioBlock<float> ZRTHalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    if (! mReady)
        return {};

    if (mStages.empty())
    {
        for (size_t channel = 0; channel < input.getNumChannels(); ++channel)
            mPassThrough.copyFrom (static_cast<int> (channel), 0, input.getChannelPointer (channel),
                                   static_cast<int> (input.getNumSamples()));

        return juce::dsp::AudioBlock<float> (mPassThrough).getSubBlock (0, input.getNumSamples());
    }

    mStages.front()->processSamplesUp (input);
    auto block = mStages.front()->getProcessedSamples (input.getNumSamples() * 2);

    for (size_t stage = 1; stage < mStages.size(); ++stage)
    {
        mStages[stage]->processSamplesUp (block);
        block = mStages[stage]->getProcessedSamples (block.getNumSamples() * 2);
    }

    return block;
}

void ZRTHalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    if (! mReady)
        return;

    if (mStages.empty())
    {
        output.copyFrom (juce::dsp::AudioBlock<float> (mPassThrough).getSubBlock (0, output.getNumSamples()));
        return;
    }

    // The inner stages work on all channels of the stage buffers, the first on the caller's.
    size_t numSamples = output.getNumSamples() << (mStages.size() - 1);

    for (size_t stage = mStages.size() - 1; stage > 0; --stage)
    {
        auto block = mStages[stage - 1]->getProcessedSamples (numSamples);
        mStages[stage]->processSamplesDown (block);
        numSamples /= 2;
    }

    mStages.front()->processSamplesDown (output);

    if (mUseIntegerLatency && mFractionalDelay > 0.0f)
    {
        juce::dsp::ProcessContextReplacing<float> context (output);
        mDelay.process (context);
    }
}
