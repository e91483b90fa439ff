// One parameter: its ramp as the audio thread reads it, mapping switches with and without
// conversion, rejection of non-finite input, and listeners on the message thread.

#include "ParameterTestProcessor.h"

#include "parameters/ZRTParameterMappingConversion.h"
#include "parameters/ZRTParameters.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

using pellix::test::ParameterTestProcessor;
using namespace ZRTParameters;

namespace
{
/** Records every call with the thread it arrived on. */
struct RecordingListener final : ZRTParameter::Listener
{
    // One listener call: the callback kind, the parameter, the modulator number where there is
    // one, and whether it ran on the message thread.
    struct Call
    {
        juce::String kind;
        juce::String parameterID;
        int modulator = 0;
        bool onMessageThread = false;
    };

    void record (const juce::String& kind, const juce::String& id, int modulator = 0)
    {
        // The thread is checked at call time, so deferred deliveries can be told apart from calls
        // made directly on a worker thread.
        calls.push_back ({ kind, id, modulator, juce::MessageManager::existsAndIsCurrentThread() });
    }

    void parameterChanged (const juce::String& id) override { record ("value", id); }
    void parameterMappingChanged (const juce::String& id) override { record ("mapping", id); }
    void modulatorConnectionChanged (const juce::String& id, int modulator) override { record ("modulator", id, modulator); }
    void lockStateChanged (const juce::String& id) override { record ("lock", id); }

    // Counts calls of one kind, for tests where merging makes exact positions unreliable.
    int count (const juce::String& kind) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c.kind == kind ? 1 : 0;
        return n;
    }

    std::vector<Call> calls;
};

// A host-side listener that keeps each normalised value sent to the host, in order; gestures are
// ignored.
struct HostListener final : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
    void parameterGestureChanged (int, bool) override {}
    std::vector<float> values;
};
} // namespace

//==============================================================================
TEST (ParameterSmoothing, RampsInWholeBlocks)
{
    // Each case sets a start value, a ramp length and then a target, and reads the mapped value
    // after blocks of the given sizes.
    struct Case
    {
        const char* label;
        int rampLength;
        int parameter;
        float from;
        float to;
        std::vector<int> blocks;
        std::vector<float> expected; // mapped values after each block
    };

    // Ramps move linearly in normalised terms. 512 samples read in blocks of 128 add 0.25 each and
    // hold at 1.0. A 100-sample ramp read as 60 and 60 gives 0.6 and then stops at 1.0, not 1.2.
    // For the gain, halfway is -60 + 0.5 * 72 = -24 dB.
    const Case cases[] = {
        { "no ramp length: jumps at once", 0, DryWet, 0.0f, 0.5f, { 64 }, { 0.5f } },
        { "512 steps read in blocks of 128", 512, DryWet, 0.0f, 1.0f, { 128, 128, 128, 128, 128 }, { 0.25f, 0.5f, 0.75f, 1.0f, 1.0f } },
        { "a block longer than what is left lands on the target", 100, Width, 0.0f, 1.0f, { 60, 60 }, { 0.6f, 1.0f } },
        { "zero samples do not advance", 100, Width, 0.0f, 1.0f, { 0, 50 }, { 0.0f, 0.5f } },
        { "downwards", 4, ModDepth, 1.0f, 0.0f, { 1, 1, 1, 1 }, { 0.75f, 0.5f, 0.25f, 0.0f } },
        { "decibel ramp in normalised steps", 2, InputGain, 0.0f, 1.0f, { 1, 1 }, { -24.0f, 12.0f } },
    };

    for (const auto& c : cases)
    {
        ParameterTestProcessor processor;
        auto& parameter = processor.parameter (c.parameter);
        // The start value is set before the ramp length, so preparing takes it as the start
        // without ramping to it.
        parameter.setValue (c.from);
        parameter.setSmoothingLength (c.rampLength);
        parameter.getNextSmoothMappedValue (0); // the node's first read after preparing

        // The target that the blocks below ramp toward.
        parameter.setValue (c.to);
        for (std::size_t i = 0; i < c.blocks.size(); ++i)
            EXPECT_NEAR (parameter.getNextSmoothMappedValue (c.blocks[i]), c.expected[i], 1.0e-5f) << c.label << ", block " << i;
    }
}

// Every change a node's values depend on moves the change count, so that a node whose
// parameters had settled reads them again; reading them does not move it.
TEST (ParameterChangeCount, MovesWithEveryChangeANodeReads)
{
    // getChangeGeneration is read on the class, a class-wide counter that each case samples around
    // one change.
    struct Case
    {
        const char* label;
        std::function<void (ZRTParameter&)> change;
        bool moves;
    };

    // Repeating a value moves the count, but selecting the mapping already active does not;
    // audio-thread reads and consuming the flag never do.
    const Case cases[] = {
        { "host value", [] (ZRTParameter& p) { p.setValue (0.25f); }, true },
        { "same value again", [] (ZRTParameter& p) { p.setValue (p.getValue()); }, true },
        { "mapping switch", [] (ZRTParameter& p) { p.setCurrentMappingSkipModel (1); }, true },
        { "same mapping", [] (ZRTParameter& p) { p.setCurrentMappingSkipModel (p.getActiveMappingIndex()); }, false },
        { "ramp length", [] (ZRTParameter& p) { p.setSmoothingLength (64); }, true },
        { "ramp reset", [] (ZRTParameter& p) { p.requestSmoothingReset(); }, true },
        { "modulator connection", [] (ZRTParameter& p) { p.sendModulatorConnectionChangedMessage (0); }, true },
        { "audio thread reads", [] (ZRTParameter& p) { p.advanceSmoothing (32); p.consumeValueChanged(); }, false },
    };

    for (const auto& c : cases)
    {
        ParameterTestProcessor processor;
        // ModRate is used because the mapping-switch case needs a mapping index 1.
        auto& parameter = processor.parameter (ModRate); // two mappings
        // A read before the counter is sampled, so only the case's own change is compared.
        parameter.advanceSmoothing (0);

        const auto before = ZRTParameter::getChangeGeneration();
        c.change (parameter);
        EXPECT_EQ (ZRTParameter::getChangeGeneration() != before, c.moves) << c.label;
    }
}

// A repeated target continues the ramp in progress; only a different target starts a new one.
TEST (ParameterSmoothing, SameTargetDoesNotRestartTheRamp)
{
    ParameterTestProcessor processor;
    auto& parameter = processor.parameter (DryWet);
    parameter.setValue (0.0f);
    parameter.setSmoothingLength (100);
    parameter.getNextSmoothMappedValue (0);

    parameter.setValue (1.0f);
    // 50 samples of a 100-sample ramp give 0.5.
    EXPECT_NEAR (parameter.getNextSmoothMappedValue (50), 0.5f, 1.0e-6f);

    // The host sends the same value again (automation repeats it every block).
    parameter.setValue (1.0f);
    // The ramp keeps going: 25 more samples reach 0.75 rather than restarting from 0.5.
    EXPECT_NEAR (parameter.getNextSmoothMappedValue (25), 0.75f, 1.0e-6f);
    // 1.0f + 1.0e-9f rounds to 1.0f in single precision, so this is the same target and the ramp
    // ends on schedule.
    parameter.setValue (1.0f + 1.0e-9f);
    EXPECT_NEAR (parameter.getNextSmoothMappedValue (25), 1.0f, 1.0e-6f);

    // A new target ramps from where the ramp is, over the full length.
    parameter.setValue (0.0f);
    // From 1.0 back toward 0 over the full 100 samples, so 50 samples land at 0.5.
    EXPECT_NEAR (parameter.getNextSmoothMappedValue (50), 0.5f, 1.0e-6f);
}

// Only the last value before a read counts: the ramp runs from 0 to 0.6 over 10 samples and passes
// 0.3 at 5.
TEST (ParameterSmoothing, SeveralChangesBetweenBlocksRampToTheLast)
{
    ParameterTestProcessor processor;
    auto& parameter = processor.parameter (DryWet);
    parameter.setValue (0.0f);
    parameter.setSmoothingLength (10);
    parameter.getNextSmoothMappedValue (0);

    parameter.setValue (0.3f);
    parameter.setValue (0.9f);
    parameter.setValue (0.6f);
    EXPECT_NEAR (parameter.getNextSmoothMappedValue (5), 0.3f, 1.0e-6f);
    EXPECT_NEAR (parameter.getNextSmoothMappedValue (5), 0.6f, 1.0e-6f);
}

TEST (ParameterSmoothing, PreparingAndResetJumpToTheValue)
{
    ParameterTestProcessor processor;
    auto& parameter = processor.parameter (DryWet);
    parameter.setValue (0.0f);
    parameter.setSmoothingLength (100);
    parameter.getNextSmoothMappedValue (0);
    parameter.setValue (1.0f);
    EXPECT_NEAR (parameter.getNextSmoothMappedValue (10), 0.1f, 1.0e-6f);

    // A reset request makes the next read jump to the target, even with zero samples.
    parameter.requestSmoothingReset();
    EXPECT_NEAR (parameter.getNextSmoothMappedValue (0), 1.0f, 1.0e-6f);

    parameter.setValue (0.0f);
    // setSmoothingLength also snaps to the current value, so the pending 0 is reached with no
    // ramp.
    parameter.setSmoothingLength (50); // preparing again ends the ramp
    EXPECT_NEAR (parameter.getNextSmoothMappedValue (0), 0.0f, 1.0e-6f);
    EXPECT_EQ (parameter.getSmoothingLength(), 50);
}

// At every point of a ramp, tempo reads are whole division indices within 0..27, reaching 27 when
// the 8-sample ramp ends.
TEST (ParameterSmoothing, TempoMappingReadsWholeDivisions)
{
    ParameterTestProcessor processor;
    auto& rate = processor.parameter (ModRate);
    rate.setCurrentMappingSkipModel (1);
    rate.setSmoothingLength (8);
    rate.setValue (0.0f);
    rate.getNextSmoothMappedValue (0);

    rate.setValue (1.0f);
    for (int block = 0; block < 8; ++block)
    {
        const auto division = rate.getNextSmoothMappedValue (1);
        EXPECT_FLOAT_EQ (division, std::round (division));
        EXPECT_GE (division, 0.0f);
        EXPECT_LE (division, 27.0f);
    }
    EXPECT_FLOAT_EQ (rate.getNextSmoothMappedValue (1), 27.0f);
}

//==============================================================================
TEST (ParameterInput, NonFiniteValuesNeverReachTheDsp)
{
    // Each case feeds a non-finite or out-of-range value to setValue, then checks the stored
    // position and that the smoothed reads stay finite and inside the active range.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* label;
        int parameter;
        float value;
        float expectedNormalised;
    };

    // NaN falls back to the parameter's default (60/72 for the gain, 0.3712 for the rate);
    // infinities and values past the ends clamp to 0 or 1.
    const Case cases[] = {
        { "NaN takes the default", InputGain, nan, 60.0f / 72.0f },
        { "NaN takes the default of the rate", ModRate, nan, 0.3712f },
        { "+inf is the top", DryWet, inf, 1.0f },
        { "-inf is the bottom", LPFreq, -inf, 0.0f },
        { "above one is one", Width, 3.0f, 1.0f },
        { "below zero is zero", Feedback, -0.5f, 0.0f },
    };

    for (const auto& c : cases)
    {
        ParameterTestProcessor processor;
        auto& parameter = processor.parameter (c.parameter);
        // A 16-sample ramp, so the three reads of 8 samples see intermediate values and then the
        // end.
        parameter.setSmoothingLength (16);
        parameter.getNextSmoothMappedValue (0);

        parameter.setValue (c.value);
        EXPECT_NEAR (parameter.getValue(), c.expectedNormalised, 1.0e-4f) << c.label;

        for (int block = 0; block < 3; ++block)
        {
            const auto mapped = parameter.getNextSmoothMappedValue (8);
            EXPECT_TRUE (std::isfinite (mapped)) << c.label;
            EXPECT_GE (mapped, static_cast<float> (parameter.getActiveMapping().range.start)) << c.label;
            EXPECT_LE (mapped, static_cast<float> (parameter.getActiveMapping().range.end)) << c.label;
        }

        // The text "nan" yields a finite position, and getText still shows something for a NaN.
        EXPECT_TRUE (std::isfinite (parameter.getValueForText ("nan"))) << c.label;
        EXPECT_FALSE (parameter.getText (nan, 100).isEmpty()) << c.label;
    }

    ParameterTestProcessor processor;
    auto& gain = processor.parameter (InputGain);
    // The mapped-value setter follows the same rules in mapped units: NaN gives 0 dB, the default,
    // and +inf gives the 12 dB top.
    gain.setMappedValueIgnoringListenerNotifyingHost (nan, nullptr);
    EXPECT_NEAR (gain.getMappedValue(), 0.0f, 1.0e-4f);
    gain.setMappedValueIgnoringListenerNotifyingHost (inf, nullptr);
    EXPECT_FLOAT_EQ (gain.getMappedValue(), 12.0f);
}

TEST (ParameterInput, ValueForTextOfTheInputGain)
{
    ParameterTestProcessor processor;
    auto& gain = processor.parameter (InputGain);
    // "6" lies 66 dB above the -60 dB bottom of a 72 dB span; "20" is past the 12 dB top and
    // clamps to 1.
    EXPECT_NEAR (gain.getValueForText ("6"), 66.0f / 72.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ (gain.getValueForText ("20"), 1.0f);
}

//==============================================================================
TEST (ParameterMappingSwitch, ClampsTheIndexAndRefreshesOnTheSameIndex)
{
    struct Case
    {
        int requested;
        int expected;
    };

    // Out-of-range indices clamp to 0 or 1. Cases expecting 0 first switch to 1, so the request is
    // a real switch.
    for (const auto& c : { Case { 7, 1 }, Case { -3, 0 }, Case { 1, 1 }, Case { 0, 0 } })
    {
        ParameterTestProcessor processor;
        auto& rate = processor.parameter (ModRate);
        if (c.expected == 0)
            rate.setCurrentMappingSkipModel (1);

        rate.setCurrentMappingSkipModel (c.requested);
        EXPECT_EQ (rate.getActiveMappingIndex(), c.expected) << c.requested;
    }

    // Requesting the mapping already active refreshes the recorded previous mapping name without
    // notifying listeners or moving the value.
    ParameterTestProcessor processor;
    auto& rate = processor.parameter (ModRate);
    RecordingListener listener;
    rate.addListener (&listener);
    const auto before = rate.getValue();

    rate.setCurrentMappingSkipModel (0);
    EXPECT_EQ (rate.getMappingConversion().mPreviousMappingName, "Hz");
    EXPECT_TRUE (listener.calls.empty());
    EXPECT_EQ (rate.getValue(), before);
    rate.removeListener (&listener);
}

// Without conversion, the switch keeps the normalised position, snaps it to the new grid and
// reports the snapped value to the host.
TEST (ParameterMappingSwitch, WithoutConversionKeepsThePositionAndTellsTheHost)
{
    ParameterTestProcessor processor;
    auto& rate = processor.parameter (ModRate);
    RecordingListener listener;
    HostListener host;
    rate.addListener (&listener);
    rate.addListener (&host);

    rate.setValue (0.5f);
    listener.calls.clear();

    rate.setCurrentMappingSkipModel (1);
    EXPECT_EQ (rate.getActiveMappingIndex(), 1);
    // 0.5 of 0..27 snapped to the grid: 13.5 rounds to 14.
    EXPECT_FLOAT_EQ (rate.getMappedValue(), 14.0f);
    EXPECT_NEAR (rate.getValue(), 14.0f / 27.0f, 1.0e-6f);
    // Exactly one host notification for the switch, carrying the snapped position.
    ASSERT_EQ (host.values.size(), 1u);
    EXPECT_NEAR (host.values[0], 14.0f / 27.0f, 1.0e-6f);

    // The mapping notice comes before the value notice, so a listener sees the new mapping before
    // the new value.
    ASSERT_GE (listener.calls.size(), 2u);
    EXPECT_EQ (listener.calls[0].kind, "mapping");
    EXPECT_EQ (listener.calls[1].kind, "value");
    EXPECT_EQ (listener.calls[0].parameterID, "ZRTPellixNode_Main_ModRate");

    // The conversion record now holds the mapping just entered and its mapped value.
    EXPECT_EQ (rate.getMappingConversion().mPreviousMappingName, "SyncRateInverted");
    EXPECT_FLOAT_EQ (rate.getMappingConversion().mPreviousMappedValue, 14.0f);

    rate.removeListener (&listener);
    rate.removeListener (&host);
}

// With conversion on, Hz becomes the nearest division at the tempo from getLastBPM, and switching
// back gives that division's own rate.
TEST (ParameterMappingSwitch, WithConversionCarriesTheRateAcrossAndBack)
{
    struct Case
    {
        const char* label;
        float bpm;
        float hz;
        float expectedDivision;
        float expectedHzBack;
    };

    // At 120 bpm a bar lasts 2 s, so 0.5 Hz is division 9; at 60 bpm the same 2 s is a half note,
    // division 12.
    const Case cases[] = {
        { "0.5 Hz at 120 bpm is one bar", 120.0f, 0.5f, 9.0f, 0.5f },
        { "0.5 Hz at 60 bpm is a half note", 60.0f, 0.5f, 12.0f, 0.5f },
        { "2 Hz at 120 bpm is a quarter", 120.0f, 2.0f, 15.0f, 2.0f },
        { "3 Hz at 120 bpm is nearest a quarter triplet", 120.0f, 3.0f, 17.0f, 3.0f },
        { "0.06 Hz at 120 bpm is 16.7 s, nearest 8 bars (16 s)", 120.0f, 0.06f, 3.0f, 0.0625f },
    };

    for (const auto& c : cases)
    {
        ParameterTestProcessor processor;
        processor.setLastBPM (c.bpm);
        auto& rate = processor.parameter (ModRate);
        rate.setConvertOnMappingSwitch (true);
        rate.setCurrentMappingSkipModel (0); // what binding the node does: records "Hz"

        rate.setMappedValueIgnoringListenerNotifyingHost (c.hz, nullptr);
        rate.setCurrentMappingSkipModel (1);
        EXPECT_FLOAT_EQ (rate.getMappedValue(), c.expectedDivision) << c.label;

        rate.setCurrentMappingSkipModel (0);
        // A tolerance of 0.1% of the expected rate; the rate that comes back is the division's, so
        // 0.06 Hz returns as 0.0625.
        EXPECT_NEAR (rate.getMappedValue(), c.expectedHzBack, 1.0e-3f * c.expectedHzBack) << c.label;
    }
}

// Conversion needs a recorded previous mapping; a fresh processor has none, so the first switch
// only records one.
TEST (ParameterMappingSwitch, ConversionWithoutARecordedMappingKeepsThePosition)
{
    ParameterTestProcessor processor;
    auto& rate = processor.parameter (ModRate);
    rate.setConvertOnMappingSwitch (true);
    rate.setValue (0.5f);

    // No previous name yet: it is recorded, nothing is converted.
    rate.setCurrentMappingSkipModel (1);
    EXPECT_EQ (rate.getMappingConversion().mPreviousMappingName, "SyncRateInverted");
    EXPECT_FLOAT_EQ (rate.getValue(), 0.5f);
}

// A switch applies at once even mid-ramp: 10 samples into a 1000-sample ramp toward 1.0, the next
// read after switching is already division 27.
TEST (ParameterMappingSwitch, SwitchingNeverRamps)
{
    ParameterTestProcessor processor;
    auto& rate = processor.parameter (ModRate);
    rate.setSmoothingLength (1000);
    rate.setValue (0.0f);
    rate.getNextSmoothMappedValue (0);

    rate.setValue (1.0f);
    rate.getNextSmoothMappedValue (10);
    rate.setCurrentMappingSkipModel (1);
    EXPECT_FLOAT_EQ (rate.getNextSmoothMappedValue (1), 27.0f);
}

//==============================================================================
TEST (ParameterListeners, MessageThreadCallsArriveBeforeReturning)
{
    // Changes made on the message thread reach each listener before returning, once per listener
    // even if it was added twice; a null listener is ignored.
    ParameterTestProcessor processor;
    auto& parameter = processor.parameter (Width);
    RecordingListener first, second;
    parameter.addListener (&first);
    parameter.addListener (&second);
    parameter.addListener (&first); // once only
    parameter.addListener (static_cast<ZRTParameter::Listener*> (nullptr));

    parameter.setValue (0.2f);
    // Equal values are still delivered, so each setValue call gives one value notice.
    parameter.setValue (0.2f); // the same value still notifies
    parameter.sendLockStateChangedMessage();
    parameter.sendModulatorConnectionChangedMessage (4);

    for (auto* listener : { &first, &second })
    {
        // Two value notices and one lock notice, then the modulator notice last, in call order.
        ASSERT_EQ (listener->calls.size(), 4u);
        EXPECT_EQ (listener->count ("value"), 2);
        EXPECT_EQ (listener->count ("lock"), 1);
        EXPECT_EQ (listener->calls[3].kind, "modulator");
        EXPECT_EQ (listener->calls[3].modulator, 4);
        for (const auto& call : listener->calls)
        {
            EXPECT_TRUE (call.onMessageThread);
            EXPECT_EQ (call.parameterID, "ZRTPellixNode_Main_Width");
        }
    }

    // Removal takes effect at once: only the listener still added gets the fifth call.
    parameter.removeListener (&first);
    parameter.setValue (0.3f);
    EXPECT_EQ (first.calls.size(), 4u);
    EXPECT_EQ (second.calls.size(), 5u);
    parameter.removeListener (&second);
}

TEST (ParameterListeners, ValueChangedFlagIsSetByEveryChange)
{
    ParameterTestProcessor processor;
    auto& parameter = processor.parameter (Width);
    // consumeValueChanged returns the flag and clears it, so a second call reports false until
    // another change.
    EXPECT_TRUE (parameter.consumeValueChanged()) << "set after construction";
    EXPECT_FALSE (parameter.consumeValueChanged());

    // Setting the value it already has still sets the flag.
    parameter.setValue (parameter.getValue());
    EXPECT_TRUE (parameter.consumeValueChanged());

    // A modulator connection change sets the flag too.
    parameter.sendModulatorConnectionChangedMessage (0);
    EXPECT_TRUE (parameter.hasValueChanged());
}

// setValue from a non-message thread defers listener calls to the message queue, where repeated
// value notices are merged.
TEST (ParameterListenersThreads, ChangesFromAnotherThreadArriveOnTheMessageThreadMerged)
{
    ParameterTestProcessor processor;
    auto& parameter = processor.parameter (DryWet);
    RecordingListener listener;
    parameter.addListener (&listener);

    std::thread host ([&parameter]
    {
        for (int i = 0; i < 1000; ++i)
            parameter.setValue (static_cast<float> (i % 100) / 100.0f);
        parameter.setValue (0.75f);
        parameter.sendLockStateChangedMessage();
    });
    host.join();

    // The worker has finished, yet no listener has run: the calls are waiting in the queue.
    EXPECT_TRUE (listener.calls.empty()) << "nothing is called before the message loop runs";

    // Pumps until both kinds have arrived, then a while longer for late deliveries before
    // counting.
    ASSERT_TRUE (pellix::test::pumpMessagesUntil ([&] { return listener.count ("value") > 0 && listener.count ("lock") > 0; }));
    pellix::test::pumpMessagesFor (100);

    for (const auto& call : listener.calls)
    {
        EXPECT_TRUE (call.onMessageThread);
        EXPECT_EQ (call.parameterID, "ZRTPellixNode_Main_DryWet");
    }

    // Repeats are merged: far fewer deliveries than the thousand changes.
    EXPECT_LT (listener.count ("value"), 1000);
    // The stored value is the last one set, whatever was merged.
    EXPECT_FLOAT_EQ (parameter.getValue(), 0.75f);
    parameter.removeListener (&listener);
}

// Calls queued for a parameter are dropped once it is destroyed, even while a listener is still
// attached.
TEST (ParameterListenersThreads, NothingArrivesAfterTheParameterIsGone)
{
    // Declared outside the block, so it outlives the processor and can be inspected after pumping.
    RecordingListener listener;

    {
        auto processor = std::make_unique<ParameterTestProcessor>();
        auto& parameter = processor->parameter (DryWet);
        parameter.addListener (&listener);

        std::thread host ([&parameter]
        {
            parameter.setValue (0.1f);
            parameter.sendModulatorConnectionChangedMessage (2); // deferred through the queue
        });
        host.join();

        // Destroys the processor and its parameters while the deferred calls are still queued.
        processor.reset(); // the listener never removed itself: the owner went first
    }

    pellix::test::pumpMessagesFor (200);
    EXPECT_TRUE (listener.calls.empty());
}

// An audio thread reads the ramp and clears the flag in a loop while a host thread sets 20000
// values. Every read must stay in the lowpass range of 160 to 20000 Hz.
TEST (ParameterListenersThreads, AudioThreadReadsWhileTheHostAutomates)
{
    ParameterTestProcessor processor;
    auto& parameter = processor.parameter (LPFreq);
    RecordingListener listener;
    parameter.addListener (&listener);
    parameter.setSmoothingLength (64);

    std::atomic<bool> running { true };
    std::atomic<int> badReads { 0 };

    std::thread audio ([&]
    {
        while (running.load())
        {
            const auto value = parameter.getNextSmoothMappedValue (32);
            // Written as a negated range test, so a NaN read also counts as bad.
            if (! (value >= 160.0f && value <= 20000.0f))
                ++badReads;
            parameter.consumeValueChanged();
        }
    });

    std::thread host ([&]
    {
        // i % 997 runs 0..996, so the values span 0 to exactly 1, both ends included.
        for (int i = 0; i < 20000; ++i)
            parameter.setValue (static_cast<float> (i % 997) / 996.0f);
    });

    host.join();
    // The audio thread keeps reading until at least one deferred notice has been delivered, so its
    // reads overlap the message-thread work.
    ASSERT_TRUE (pellix::test::pumpMessagesUntil ([&] { return listener.count ("value") > 0; }));
    running.store (false);
    audio.join();

    // Counted atomically across threads and checked only after the join.
    EXPECT_EQ (badReads.load(), 0);
    parameter.removeListener (&listener);
}
