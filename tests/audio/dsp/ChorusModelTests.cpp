// The vectorised engine against a frame-by-frame model written straight from the engine's
// definition (one voice at a time, exact linear ramps, read positions in double), with the law
// modulating every delay.
#include "audio/dsp/ZRTChorusVoiceLaw.h"

#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
/** A linear ramp kept exactly: origin + (k / length) (target - origin) after k steps. (A float
    accumulator adding a step much smaller than the value's unit in the last place rounds the
    same way every time and can drift by a good fraction of a sample over a ramp.) */
struct ExactRamp
{
    // Sets the step count used by later ramps and ends any ramp in progress, so the next
    // getNextValue returns the target.
    void reset (int steps) { length = steps; countdown = 0; }
    void setCurrentAndTargetValue (double v) { value = origin = target = v; countdown = 0; }
    double getTargetValue() const { return target; }
    void setTargetValue (double t)
    {
        // With a length of zero or less there is nothing to ramp, so the value jumps straight to
        // t.
        if (length <= 0) { setCurrentAndTargetValue (t); return; }
        // The new ramp starts from the current value, so a retarget partway through a ramp
        // continues from where it had got to rather than from the old origin.
        origin = value;
        target = t;
        countdown = length;
    }
    double getNextValue()
    {
        if (countdown <= 0)
            return value = target;
        --countdown;
        // Each value is worked out again from origin rather than added up step by step. With
        // length 4, origin 0 and target 1, the steps give 0.25, 0.5 and 0.75, and the last step
        // returns target itself.
        value = countdown > 0 ? origin + (target - origin) * (double) (length - countdown) / length : target;
        return value;
    }

    int length = 0, countdown = 0;
    double value = 0.0, origin = 0.0, target = 0.0;
};

// Holds one ring buffer per side and voice, all written at the shared index w, plus one main line
// per side used outside smooth mode. ramps holds each voice's delay in seconds.
struct ModelEngine
{
    ModelEngine (float rate, int rampLength, int length) : sampleRate (rate), L (length)
    {
        for (auto& side : lines)
            for (auto& line : side)
                line.assign ((size_t) L, 0.0f);
        for (auto& side : ramps)
            for (auto& ramp : side)
            {
                ramp.reset (rampLength);
                // This starting value only lasts until the first test block, which sets every ramp
                // to the law's target.
                ramp.setCurrentAndTargetValue (0.002f);
            }
        mainLine[0].assign ((size_t) L, 0.0f);
        mainLine[1].assign ((size_t) L, 0.0f);
    }

    /** The definition's read: p = w - delay x rate + L, i = trunc(p), f = p - i. */
    float read (const std::vector<float>& line, double delaySeconds) const
    {
        // Adding L keeps p non-negative, so the int cast acts as floor and the modulo never goes
        // negative. For example, w = 10, L = 4096 and a delay of 96.3 samples give p = 3909.7,
        // which mixes cells 3909 and 3910 in the ratio 0.3 to 0.7.
        const double p = (double) w - delaySeconds * sampleRate + L;
        const auto i = (int) p;
        const auto f = (float) (p - i);
        return line[(size_t) (i % L)] * (1.0f - f) + line[(size_t) ((i + 1) % L)] * f;
    }

    void frame (float& left, float& right, const ZRTPellix& e, float fb, float mainDelay)
    {
        float sums[2] = { 0.0f, 0.0f };
        const float in[2] = { left, right };
        for (std::size_t v = 0; v < e.mNumVoices; ++v)
            for (int s = 0; s < 2; ++s)
            {
                const auto delay = ramps[s][v].getNextValue();
                auto& line = lines[s][v];
                // The write comes before the read, so a delay of zero samples reads this frame's
                // input. In smooth mode, each voice's previous output is fed back into its own
                // line.
                line[(size_t) w] = e.mSmoothMode == 1 ? in[s] - last[s][v] * fb : in[s];
                last[s][v] = read (line, delay);
                // Voice weights apply only in smooth mode; otherwise every voice counts equally.
                sums[s] += (e.mSmoothMode == 1 ? e.mVoiceWeights[v] : 1.0f) * last[s][v];
            }

        float out[2] = { sums[0], sums[1] };
        if (e.mSmoothMode != 1)
            for (int s = 0; s < 2; ++s)
            {
                // The cell is first written with the dry sum, so a tap that reaches index w sees
                // this frame. It is then rewritten with the feedback term m added.
                mainLine[s][(size_t) w] = sums[s];
                const auto tap = read (mainLine[s], mainDelay);
                const auto m = -fb * tap;
                mainLine[s][(size_t) w] = sums[s] + m;
                // 0.70710677 is 1/√2, so the expression works out to sum − tap/√2 − fb·m/2.
                out[s] = sums[s] - 0.70710677f * (tap + fb / 1.4142135f * m);
            }

        left = out[0] * e.mOutputGain;
        right = out[1] * e.mOutputGain;
        // w moves forward only after every voice and both sides, so all lines in a frame share one
        // write position.
        w = (w + 1) % L;
    }

    float sampleRate;
    int L;
    int w = 0;
    std::vector<float> lines[2][24];
    std::vector<float> mainLine[2];
    ExactRamp ramps[2][24];
    // Each voice's last read is kept here, because it supplies the feedback in smooth mode.
    float last[2][24] {};
};

TEST (ChorusEngineModel, ModulatedEngineMatchesFrameByFrameModel)
{
    // A band-limited input (two sines, slope below 0.05 per sample) keeps the effect of the
    // engine's float read positions (about 1e-3 sample at these delays) far below 1e-3.
    struct Case { int option; bool smooth; float rate; float depth; float lfoHz; int block; };
    // Block sizes of 100 and 333 are not powers of two, so ramps and smoothers get retargeted at
    // uneven points in the signal.
    const Case cases[] = {
        { 5, true, 48000.0f, 1.0f, 8.0f, 512 }, { 0, true, 44100.0f, 0.7f, 20.0f, 100 }, { 3, true, 96000.0f, 0.3f, 3.0f, 333 },
        { 5, false, 48000.0f, 1.0f, 8.0f, 512 }, { 1, false, 44100.0f, 0.6f, 12.0f, 64 },
    };
    for (const auto& c : cases)
    {
        auto engine = std::make_unique<ZRTPellix>();
        engine->prepareToPlay (c.rate, (float) c.block);
        // The model's ring length and ramp length come from the engine, so read positions and ramp
        // timing match sample for sample.
        ModelEngine model (c.rate, engine->getVoiceRampLength(), engine->getDelayLength());
        ZRTMultiFilter<> modelFilter;
        modelFilter.prepareToPlay (c.rate, (float) c.block);

        ZRTChorusLawInputs in;
        in.voiceCountOption = c.option;
        in.smoothModeActive = c.smooth;
        in.timeNorm = 0.6f;
        in.modDepth = c.depth;
        in.modRandomize = 0.5f;
        in.width = 0.9f;
        in.feedback = 0.6f;
        in.lfoRateHz = c.lfoHz;

        double worst = 0.0;
        // This covers 1.5 s of audio in whole blocks. For example, 48000 × 1.5 / 512 gives 140
        // blocks.
        const int blocks = (int) (c.rate * 1.5f) / c.block;
        for (int b = 0; b < blocks; ++b)
        {
            // The first block applies the law immediately, with zero ramp samples. Later blocks
            // ramp over one block.
            const auto immediate = b == 0;
            ZRTChorusVoiceLaw::apply (*engine, in, immediate, immediate ? 0 : c.block);
            // mDelayScale cancels out, leaving a cutoff of 1 / (0.6 × 0.071 + 0.002) = 1 / 0.0446
            // ≈ 22.4 Hz. The 0.6 is the same value as in.timeNorm.
            modelFilter.setParameters (ZRTFilterMode::OnePoleHighpass, engine->mDelayScale / ((0.6f * 0.071f + 0.002f) * engine->mDelayScale),
                                       0.70710677f, 1.0f, 0.0f, immediate);
            for (std::size_t v = 0; v < 24; ++v)
                for (int s = 0; s < 2; ++s)
                {
                    auto& ramp = model.ramps[s][v];
                    const auto target = (double) engine->getVoiceDelayTarget (v, s);
                    if (immediate)
                        ramp.setCurrentAndTargetValue (target);
                    else if (target != ramp.getTargetValue())
                        ramp.setTargetValue (target);
                }

            auto input = pellix::test::makeSine (2, c.block, 220.0, c.rate, 0.4f);
            auto second = pellix::test::makeSine (2, c.block, 1130.0, c.rate, 0.2f);
            for (int ch = 0; ch < 2; ++ch)
                input.addFrom (ch, 0, second, ch, 0, c.block);
            // The copy is taken before processBlock overwrites input in place, so expected holds
            // the dry signal for the model.
            auto expected = input;

            engine->processBlock (input.getWritePointer (0), input.getWritePointer (1), c.block);

            // These are read once after the block and held for every frame of it in the model.
            const auto fb = engine->getFeedbackSmoother().getCurrentValue();
            const auto mainDelay = engine->getMainDelaySmoother().getCurrentValue();
            auto* l = expected.getWritePointer (0);
            auto* r = expected.getWritePointer (1);
            for (int i = 0; i < c.block; ++i)
            {
                modelFilter.processFrame (l[i], r[i]);
                model.frame (l[i], r[i], *engine, fb, mainDelay);
                // worst keeps the largest absolute difference across both channels, every sample
                // and every block of the case.
                worst = std::max ({ worst, (double) std::abs (l[i] - input.getSample (0, i)), (double) std::abs (r[i] - input.getSample (1, i)) });
            }
        }
        EXPECT_LT (worst, 1.0e-3) << "option " << c.option << " smooth " << c.smooth << " rate " << c.rate;
    }
}
} // namespace
