// The parameters inside the real processor: bound to the effect node's slots, the node's state
// tree reached through the manager, the rate's mapping following the node property, and host
// automation racing a real audio thread while an editor listens.

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "audio/graph/ZRTNodeHandler_Parameters.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "parameters/ZRTParameters.h"
#include "parameters/ZRTSessionInfo.h"
#include "shell/PellixAudioProcessor.h"
#include "support/MessagePump.h"
#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

using namespace ZRTParameters;

namespace
{
// Looks up graph node 3, the node whose slots and state tree these tests check. It returns null
// when the processor has no graph manager, so callers assert on the result before using it.
ZRTProcessorNodeBase* effectNode (PellixAudioProcessor& processor)
{
    auto* graph = processor.getAudioGraphManagerInterface();
    return graph != nullptr ? graph->getNodeProcessor (3) : nullptr;
}

// Counts ZRTParameter notifications. The counters are atomic because callbacks may arrive from any
// thread. parameterChanged also counts calls made off the message thread, so the threaded test can
// require that every change notification was delivered on the message thread.
struct ChangeCounter final : ZRTParameter::Listener
{
    void parameterChanged (const juce::String&) override
    {
        // existsAndIsCurrentThread is false both when no MessageManager exists and when the caller
        // is another thread, so either case counts as an off-thread call.
        if (! juce::MessageManager::existsAndIsCurrentThread())
            ++offThreadCalls;
        ++changes;
    }
    void parameterMappingChanged (const juce::String&) override { ++mappingChanges; }
    void modulatorConnectionChanged (const juce::String&, int) override {}
    void lockStateChanged (const juce::String&) override {}

    std::atomic<int> changes { 0 };
    std::atomic<int> mappingChanges { 0 };
    std::atomic<int> offThreadCalls { 0 };
};
} // namespace

TEST (ProcessorParameters, EffectNodeSlotsHoldTheParametersInTableOrder)
{
    PellixAudioProcessor processor;
    auto* manager = processor.getParameterManagerInterface();
    auto* node = effectNode (processor);
    ASSERT_NE (node, nullptr);
    ASSERT_NE (node->mParameterHandler, nullptr);

    // Each index must give the same object in three places: the node handler's slot, the manager's
    // table and the processor's JUCE parameter list. That makes the parameter table order the slot
    // order.
    for (int i = 0; i < NumParameters; ++i)
    {
        EXPECT_EQ (node->mParameterHandler->getParameter (i), manager->getParameterForID (i)) << i;
        EXPECT_EQ (processor.getParameters()[i], manager->getParameterForID (i)) << i;
    }

    // The manager hands out the node's own state tree, which binding gave the rate's mapping.
    auto state = manager->getNodeValueTree (3);
    ASSERT_TRUE (state.isValid());
    EXPECT_EQ (state, node->mNodeState);
    EXPECT_EQ (state.getType().toString(), "ZRTPellixNode_Main");
    EXPECT_EQ (static_cast<int> (state["ModRateCurrentMapping"]), 0);
    // An unknown node ID yields an invalid tree rather than some fallback node's state.
    EXPECT_FALSE (manager->getNodeValueTree (42).isValid());

    // The sub-preset tree holds one child per parameter in table order, so child ModRate carries
    // that parameter's name as its type.
    const auto subPreset = manager->getParameterSubPresetValueTree (3);
    ASSERT_EQ (subPreset.getNumChildren(), NumParameters);
    EXPECT_EQ (subPreset.getChild (ModRate).getType().toString(), "ModRate");
    // Right after construction, the live value the manager reports for DryWet matches the
    // parameter's own normalised value.
    EXPECT_FLOAT_EQ (manager->getLiveParameterValue (DryWet), manager->getParameterForID (DryWet)->getValue());
}

TEST (ProcessorParameters, RateFollowsTheNodeMappingProperty)
{
    PellixAudioProcessor processor;
    auto* manager = processor.getParameterManagerInterface();
    auto* rate = manager->getParameterForID (ModRate);
    auto state = manager->getNodeValueTree (3);

    ChangeCounter listener;
    rate->addListener (&listener);
    // With conversion on, a mapping switch carries the current rate over into the new mapping. The
    // asserts below show 0.5 Hz becoming the stepped reading "1 Bar" and returning to 0.5 Hz.
    rate->setConvertOnMappingSwitch (true);
    // Sets the rate in mapping 0 before any switch, so the later mapping-change count reflects
    // only the switches.
    rate->setMappedValueIgnoringListenerNotifyingHost (0.5f, nullptr);

    // The editor's sync button writes the property; 0.5 Hz at the default 120 bpm is one bar.
    state.setProperty ("ModRateCurrentMapping", 1, nullptr);
    // Only the tree property was written and nothing was called on the parameter, yet the
    // parameter's active mapping follows it.
    EXPECT_EQ (rate->getActiveMappingIndex(), 1);
    EXPECT_FLOAT_EQ (rate->getMappedValue(), 9.0f);
    EXPECT_EQ (rate->getCurrentValueAsText(), "1 Bar");
    // Mapping 1 is stepped: it has 28 steps, and its value 9 is displayed as "1 Bar".
    EXPECT_EQ (rate->getNumSteps(), 28);
    // Exactly one mapping notification is sent for one property write.
    EXPECT_EQ (listener.mappingChanges.load(), 1);

    state.setProperty ("ModRateCurrentMapping", 0, nullptr);
    EXPECT_EQ (rate->getActiveMappingIndex(), 0);
    // The round trip through the stepped mapping returns to 0.5 Hz within 1e-4, so converting back
    // loses nothing measurable here.
    EXPECT_NEAR (rate->getMappedValue(), 0.5f, 1.0e-4f);
    rate->removeListener (&listener);
}

TEST (ProcessorParameters, SessionRestoreThroughTheStateChunkKeepsLocksAndValues)
{
    // Filled by the source processor and kept after the source is destroyed, so the target's
    // restore depends only on these bytes.
    juce::MemoryBlock state;
    juce::String sessionID;

    {
        PellixAudioProcessor source;
        // Locks are keyed by the parameter's string ID from the StringID table.
        source.getSessionInfo()->setParameterLocked (StringID[Width], true);
        source.getParameterManagerInterface()->getParameterForID (Width)->setValue (0.25f);
        source.getParameterManagerInterface()->getParameterForID (LPFreq)->setValue (0.5f);
        sessionID = source.getSessionInfo()->getSessionID();
        source.getStateInformation (state);
    }

    PellixAudioProcessor target;
    target.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    auto* manager = target.getParameterManagerInterface();

    // The session ID travels inside the chunk, so the target continues the saved session instead
    // of starting a new one.
    EXPECT_EQ (target.getSessionInfo()->getSessionID(), sessionID);
    EXPECT_TRUE (target.getSessionInfo()->isParameterLocked (StringID[Width]));
    // A restore applies everything, locked parameters included.
    EXPECT_NEAR (manager->getParameterForID (Width)->getValue(), 0.25f, 1.0e-5f);
    EXPECT_NEAR (manager->getParameterForID (LPFreq)->getValue(), 0.5f, 1.0e-5f);
}

TEST (ProcessorParameterThreads, HostAutomatesWhileAudioRunsAndTheEditorListens)
{
    PellixAudioProcessor processor;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    // Stereo in and out at 48 kHz with 256-sample blocks, configured before prepareToPlay.
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    auto* manager = processor.getParameterManagerInterface();
    ChangeCounter listener;
    // One counter is attached to every parameter, so a notification from any of them is counted.
    for (int i = 0; i < NumParameters; ++i)
        manager->getParameterForID (i)->addListener (&listener);

    std::atomic<bool> running { true };
    std::atomic<bool> outputFinite { true };

    std::thread audio ([&]
    {
        // Fixed seed 7 and level 0.25, so every block starts from the same input.
        const auto input = pellix::test::makeNoise (2, blockSize, 7u, 0.25f);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        while (running.load())
        {
            // Refilled on every pass because processBlock writes its output into the same buffer.
            buffer.makeCopyOf (input, true);
            processor.processBlock (buffer, midi);
            if (! pellix::test::allFinite (buffer))
                outputFinite.store (false);
        }
    });

    // 20000 host writes cycle through every parameter. Values run from 0.00 to 1.00 in steps of
    // 0.01 (call % 101 / 100), and every 997th call, starting at call 0, writes NaN. Examples:
    // call 202 writes 0.0, call 997 writes NaN.
    std::thread host ([&]
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        for (int call = 0; call < 20000; ++call)
        {
            auto* parameter = manager->getParameterForID (call % NumParameters);
            parameter->setValue (call % 997 == 0 ? nan : static_cast<float> (call % 101) / 100.0f);
        }
    });

    host.join();
    // Notifications arrive only when the message loop is pumped. Waiting here for at least one of
    // them proves delivery happens there while the audio thread is still processing.
    ASSERT_TRUE (pellix::test::pumpMessagesUntil ([&] { return listener.changes.load() > 0; }));
    // The audio thread is stopped only after pumping, so deliveries overlap with block processing.
    running.store (false);
    audio.join();

    // The NaN writes must never show up as non-finite output samples.
    EXPECT_TRUE (outputFinite.load());
    // Every write came from the host thread, yet every listener call must have run on the message
    // thread.
    EXPECT_EQ (listener.offThreadCalls.load(), 0);

    // Listeners are detached before the counter, declared after the processor, is destroyed ahead
    // of it.
    for (int i = 0; i < NumParameters; ++i)
        manager->getParameterForID (i)->removeListener (&listener);
    processor.releaseResources();
}
