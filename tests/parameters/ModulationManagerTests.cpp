// Modulation assignments on the effect node of a real processor: property names, reads of
// unwritten and unusable values, depth modulation and removal round trips on the node tree and
// its link records, refusals, listeners and the reaction to a preset load.

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "core/ZRTMessageManagerInterface.h"
#include "parameters/ZRTModulationHighlightState.h"
#include "parameters/ZRTModulationManager.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "parameters/ZRTParameters.h"
#include "shell/PellixAudioProcessor.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// The tests read and write modulation assignments on this node's state tree and count links on its
// input channels, so the fixture resolves the node once through the graph.
constexpr int nodeID = 3;
// Shorthand for the depth parameter's index, the parameter most of these tests assign modulators
// to.
constexpr int depth = ZRTParameters::ModDepth;

// Records each modulatorConnectionChanged call as an (identifier, modulator) pair and ignores the
// other callbacks, so the recorded list holds only connection events in arrival order.
struct ConnectionCounter final : ZRTParameter::Listener
{
    void parameterChanged (const juce::String&) override {}
    void parameterMappingChanged (const juce::String&) override {}
    void modulatorConnectionChanged (const juce::String& id, int modulator) override { calls.emplace_back (id, modulator); }
    void lockStateChanged (const juce::String&) override {}

    std::vector<std::pair<juce::String, int>> calls;
};

// Records bypass notifications and counts any that arrive off the message thread; the inherited
// constructor takes the processor, and the listener test expects the object to leave the manager's
// list when it is destroyed.
struct BypassListener final : ZRTModulationManager::Listener
{
    using ZRTModulationManager::Listener::Listener;

    void connectionBypassStateChanged (int parameter, int modulator) override
    {
        calls.emplace_back (parameter, modulator);

        // A call made directly on the sender's thread would find no current message thread here
        // and raise this count; the threaded test expects it to stay 0.
        if (! juce::MessageManager::existsAndIsCurrentThread())
            ++offMessageThread;
    }

    std::vector<std::pair<int, int>> calls;
    int offMessageThread = 0;
};

// Each test gets a fresh processor. The reference members are initialised in declaration order:
// processor must stay first, and node relies on graph already being bound.
class ModulationManager : public ::testing::Test
{
public:
    PellixAudioProcessor processor;
    ZRTModulationManager& manager = *processor.getModulationManager();
    ZRTAudioGraphManagerInterface& graph = *processor.getAudioGraphManagerInterface();
    ZRTProcessorNodeBase& node = *graph.getNodeProcessor (nodeID);

    // Dereferences the lookup without a check, so only valid indices may be passed; the tests hand
    // unknown indices such as 99 to the manager directly instead.
    ZRTParameter& parameter (int index) { return *processor.getParameterManagerInterface()->getParameterForID (index); }

    // Builds the property key that one attribute of one assignment is stored under, so tests can
    // write node state directly, as a restored file would, past the manager's setters.
    juce::Identifier name (int index, ZRTParamInfo::ModulatorPropertyType type, int modulator)
    {
        return ZRTModulationManager::getModulationPropertyName (parameter (index).getParamInfo(), type, modulator);
    }

    /** What the editor's drop does for a plain connection: the graph request and the amount. */
    void connect (int index, int modulator, float amount)
    {
        const auto& info = parameter (index).getParamInfo();
        // The link is recorded as coming from node -1, channel 0, the pair linksOn counts; the
        // destination channel depends on the modulator, e.g. modulator 2 lands on channel 1 as
        // DepthModulationRoundTrip asserts.
        graph.createAndAddConnection (-1, 0, info.nodeID, ZRTModulationManager::getDestinationChannel (info, modulator), false);
        manager.setModulationAmount (index, modulator, amount);
    }

    /** Links from modulators on one of the node's input channels (the audio input's are not counted). */
    long linksOn (int channel)
    {
        // operator[] does no bounds check, so channel must be an existing input channel; the tests
        // pass only 0 or 1.
        const auto& peers = node.mInputChannels[static_cast<size_t> (channel)].peers;
        // std::count counts repeated entries, so a second link from the same source on one channel
        // makes 2, which is how depth modulation shows up in DepthModulationRoundTrip.
        return std::count (peers.begin(), peers.end(), ZRTNodeAndChannel { -1, 0 });
    }

    /** The five attributes as the manager reads them. */
    std::tuple<float, bool, bool, float> attributes (int index, int modulator)
    {
        // Order is amount, bypassed, bipolar, depth-modulation range; remap skew is not in the
        // tuple and is checked separately on the node state.
        return { manager.getModulationAmount (index, modulator), manager.isModulationBypassed (index, modulator),
                 manager.isModulationBiPolar (index, modulator), manager.getDepthModulationRange (index, modulator) };
    }
};
} // namespace

//==============================================================================
TEST_F (ModulationManager, IsServedByTheProcessor)
{
    ASSERT_NE (processor.getModulationManager(), nullptr);
    EXPECT_NE (manager.getHighlightState(), nullptr);
    EXPECT_NE (manager.getMatrixState(), nullptr);
    EXPECT_NE (manager.getPanelState(), nullptr);
    // A fresh processor has no recorded initial modulation amounts.
    EXPECT_TRUE (manager.getInitialModulationAmounts().empty());
}

TEST_F (ModulationManager, FiveDistinctValidNamesPerModulator)
{
    struct Case
    {
        ZRTParamInfo::ModulatorPropertyType type;
        const char* expected;
    };

    // Default names are the short name, "Mod", the attribute and the modulator index, except
    // depthModRange, which has no "Mod" before it.
    const Case cases[] { { ZRTParamInfo::amount, "ModDepthModAmount12" },
                         { ZRTParamInfo::bypass, "ModDepthModBypass12" },
                         { ZRTParamInfo::bipolar, "ModDepthModBiPolar12" },
                         { ZRTParamInfo::remapSkew, "ModDepthModRemapSkew12" },
                         { ZRTParamInfo::depthModRange, "ModDepthDepthModRange12" } };

    for (const auto& c : cases)
        EXPECT_EQ (name (depth, c.type, 12).toString(), c.expected);

    // The name builder keeps negative modulator indices: -3 is appended as "-3".
    EXPECT_EQ (name (ZRTParameters::LPFreq, ZRTParamInfo::depthModRange, -3).toString(), "LPFreqDepthModRange-3");

    // A description that names its attributes keeps its names: base name plus index, or the
    // ready-made name of the modulator's row.
    ZRTParamInfo described;
    described.shortName = "X";
    described.modAmountName = "amt_";
    described.modBypassName = "byp_";
    // The cache has rows 0 to 2; row 2's bypass entry takes precedence over modBypassName, as the
    // second expectation shows.
    described.modIdentifierCache.resize (3);
    described.modIdentifierCache[2][ZRTParamInfo::bypass] = "cachedBypass";
    // Modulator 12 lies beyond the cache's three rows, so the amount name is modAmountName plus
    // the index.
    EXPECT_EQ (ZRTModulationManager::getModulationPropertyName (described, ZRTParamInfo::amount, 12).toString(), "amt_12");
    EXPECT_EQ (ZRTModulationManager::getModulationPropertyName (described, ZRTParamInfo::bypass, 2).toString(), "cachedBypass");
    // Bipolar has neither a base name nor a cached entry here, so it falls back to the short-name
    // default.
    EXPECT_EQ (ZRTModulationManager::getModulationPropertyName (described, ZRTParamInfo::bipolar, 2).toString(), "XModBiPolar2");
}

TEST_F (ModulationManager, UnwrittenAndUnusableValuesReadAsDefaults)
{
    // Nothing has been written yet, so all four attributes read as their defaults.
    EXPECT_EQ (attributes (depth, 1), std::make_tuple (0.0f, false, false, 0.0f));

    struct Case
    {
        const char* stored;
        float amount;
        bool flag;
    };

    // Trees restored from files hold text.
    const Case cases[] { { "0.25", 0.25f, true }, { "nan", 0.0f, false }, { "inf", 0.0f, false }, { "7", 1.0f, true },
                         { "-7", -1.0f, true }, { "abc", 0.0f, false }, { "true", 0.0f, true }, { "0", 0.0f, false } };

    // The same text goes into amount, range and bypass. Numeric text parses and clamps to [-1, 1]
    // ("7" reads 1, "-7" reads -1); "nan", "inf" and non-numeric text read 0. Bypass is true for
    // any nonzero number and for "true", false for "0", "nan", "inf" and "abc".
    for (const auto& c : cases)
    {
        // Written straight into the node state, so only the manager's read path is exercised, not
        // its setters.
        node.mNodeState.setProperty (name (depth, ZRTParamInfo::amount, 2), c.stored, nullptr);
        node.mNodeState.setProperty (name (depth, ZRTParamInfo::depthModRange, 2), c.stored, nullptr);
        node.mNodeState.setProperty (name (depth, ZRTParamInfo::bypass, 2), c.stored, nullptr);
        EXPECT_FLOAT_EQ (manager.getModulationAmount (depth, 2), c.amount) << c.stored;
        EXPECT_FLOAT_EQ (manager.getDepthModulationRange (depth, 2), c.amount) << c.stored;
        EXPECT_EQ (manager.isModulationBypassed (depth, 2), c.flag) << c.stored;
    }

    // Writes keep the amount usable too.
    manager.setModulationAmount (depth, 1, std::nanf (""));
    // A NaN passed to the setter reads back as 0, and 3 reads back as 1, the top of the amount
    // range.
    EXPECT_FLOAT_EQ (manager.getModulationAmount (depth, 1), 0.0f);
    manager.setModulationAmount (depth, 1, 3.0f);
    EXPECT_FLOAT_EQ (manager.getModulationAmount (depth, 1), 1.0f);

    // Unknown parameters change nothing and read as defaults.
    manager.setModulationAmount (99, 1, 0.5f);
    // 99 is not a parameter index: the write is ignored and the read returns the default.
    EXPECT_FLOAT_EQ (manager.getModulationAmount (99, 1), 0.0f);
    // Removal for parameter -1 yields a record whose valid flag is false.
    EXPECT_FALSE (manager.removeModulationConnection (-1, 1).valid);
}

TEST_F (ModulationManager, AttributesOfOneConnectionAreIndependentAndSurviveXml)
{
    // Setters are mixed with a direct bypass write; the expectations show each (parameter,
    // modulator) pair keeps its own attributes, leaving modulator 2 and Width untouched.
    manager.setModulationAmount (depth, 1, -0.3f);
    manager.setModulationBipolar (depth, 1, true);
    node.mNodeState.setProperty (name (depth, ZRTParamInfo::bypass, 1), true, nullptr);
    manager.setModulationAmount (depth, 2, 0.7f);

    EXPECT_EQ (attributes (depth, 1), std::make_tuple (-0.3f, true, true, 0.0f));
    EXPECT_EQ (attributes (depth, 2), std::make_tuple (0.7f, false, false, 0.0f));
    EXPECT_EQ (attributes (ZRTParameters::Width, 1), std::make_tuple (0.0f, false, false, 0.0f));

    // The node's state, with its assignments, goes through XML (presets, sessions) and back.
    const auto xml = node.mNodeState.createXml();
    ASSERT_NE (xml, nullptr);
    const auto reparsed = juce::XmlDocument::parse (xml->toString());
    ASSERT_NE (reparsed, nullptr);
    // The reparsed tree is copied back into the node, and the same attributes must read out again.
    node.copyValueTree (juce::ValueTree::fromXml (*reparsed), true);

    EXPECT_EQ (attributes (depth, 1), std::make_tuple (-0.3f, true, true, 0.0f));
    EXPECT_EQ (attributes (depth, 2), std::make_tuple (0.7f, false, false, 0.0f));
}

//==============================================================================
TEST_F (ModulationManager, DepthModulationRoundTrip)
{
    // Registered before connect, so every connection notification of the round trip is captured.
    ConnectionCounter counter;
    parameter (depth).addListener (&counter);

    connect (depth, 2, 0.4f);
    ASSERT_EQ (linksOn (1), 1);

    // Conversion moves the amount 0.4 into the range, sets the amount to 0, adds a second link on
    // channel 1, and selects and highlights modulator 2.
    manager.createDepthModulationConnection (depth, 2);
    EXPECT_EQ (attributes (depth, 2), std::make_tuple (0.0f, false, false, 0.4f));
    EXPECT_EQ (linksOn (1), 2);
    EXPECT_EQ (manager.getHighlightState()->getSelectedModulator(), 2);
    EXPECT_EQ (manager.getHighlightState()->getHighlightedModulator(), 2);

    // The record echoes the second argument, 5, as its modulator and keeps the former range 0.4;
    // the range goes back into the amount.
    const auto removed = manager.removeDepthModulationConnection (depth, 5, 2);
    EXPECT_EQ (removed.modulator, 5);
    EXPECT_FLOAT_EQ (removed.range, 0.4f);
    EXPECT_EQ (attributes (depth, 2), std::make_tuple (0.4f, false, false, 0.0f));
    EXPECT_EQ (linksOn (1), 1); // the plain connection's link stays

    // Exactly two notifications, one for creation and one for removal, so the plain connect made
    // after registering sends none.
    const std::vector<std::pair<juce::String, int>> expected { { parameter (depth).getIdentifier(), 2 },
                                                               { parameter (depth).getIdentifier(), 2 } };
    EXPECT_EQ (counter.calls, expected);
    // The round trip leaves the parameter's value-changed flag set.
    EXPECT_TRUE (parameter (depth).hasValueChanged());
    parameter (depth).removeListener (&counter);
}

TEST_F (ModulationManager, RemovalRecordsAndResetsEveryAttribute)
{
    struct Case
    {
        const char* name;
        bool withDepth;
        float amountBefore;
        float recordedAmount;
        float recordedRange;
        float amountAfter;
    };

    // A connection with depth modulation keeps its former range as the amount afterwards.
    const Case cases[] { { "plain", false, 0.3f, 0.3f, 0.0f, 0.0f }, { "with depth", true, 0.4f, 0.0f, 0.4f, 0.4f } };

    // Both cases run on the same fixture in turn, so each relies on the previous one leaving the
    // assignment reset.
    for (const auto& c : cases)
    {
        connect (depth, 1, c.amountBefore);
        // Bypass and remap skew are written to the node state directly, bipolar through the
        // setter, so the record covers values set both ways.
        node.mNodeState.setProperty (name (depth, ZRTParamInfo::bypass, 1), true, nullptr);
        manager.setModulationBipolar (depth, 1, true);
        node.mNodeState.setProperty (name (depth, ZRTParamInfo::remapSkew, 1), 0.2, nullptr);

        if (c.withDepth)
            manager.createDepthModulationConnection (depth, 1);

        const auto record = manager.removeModulationConnection (depth, 1);

        EXPECT_TRUE (record.valid) << c.name;
        EXPECT_EQ (record.parameter, depth) << c.name;
        EXPECT_EQ (record.modulator, 1) << c.name;
        EXPECT_FLOAT_EQ (record.amount, c.recordedAmount) << c.name;
        EXPECT_TRUE (record.bypassed) << c.name;
        EXPECT_TRUE (record.bipolar) << c.name;
        EXPECT_FLOAT_EQ (record.remapSkew, 0.2f) << c.name;
        EXPECT_TRUE (record.hadDepthModulation) << c.name;
        // The depth part names modulator -1 in both cases; its range is 0.4 with depth modulation,
        // 0 without.
        EXPECT_EQ (record.depth.modulator, -1) << c.name;
        EXPECT_FLOAT_EQ (record.depth.range, c.recordedRange) << c.name;

        // Every attribute is reset, except the amount after depth modulation, which takes the
        // former range 0.4.
        EXPECT_EQ (attributes (depth, 1), std::make_tuple (c.amountAfter, false, false, 0.0f)) << c.name;
        // Remap skew is not in the attributes tuple, so it is read from the node state: back to 0.
        EXPECT_FLOAT_EQ (static_cast<float> (node.mNodeState[name (depth, ZRTParamInfo::remapSkew, 1)]), 0.0f) << c.name;

        // Every link the connection recorded is gone again.
        EXPECT_EQ (linksOn (0), 0) << c.name;
        // The audio input's link on the same channel stays.
        EXPECT_TRUE (graph.destinationContainsAnyConnections (nodeID, 0)) << c.name;

        // Clears the 0.4 amount the depth case leaves, so nothing carries over.
        manager.setModulationAmount (depth, 1, 0.0f);
    }
}

TEST_F (ModulationManager, RemovingAConnectionClearsItsHighlightOnly)
{
    auto& highlight = *manager.getHighlightState();
    connect (depth, 2, 0.5f);
    // Selecting also highlights modulator 2; removal must clear only the highlight.
    highlight.setSelectedModulator (2);

    manager.removeModulationConnection (depth, 2);
    EXPECT_EQ (highlight.getHighlightedModulator(), -1);
    EXPECT_EQ (highlight.getSelectedModulator(), 2);
}

TEST_F (ModulationManager, DepthModulationWithoutAnInputChannelIsRefused)
{
    // None of these modulators has an input channel here, so conversion is refused: the amount
    // stays 0.6, the range stays 0 and nothing is selected.
    for (int modulator : { 0, 3, -4 })
    {
        manager.setModulationAmount (depth, modulator, 0.6f);
        manager.createDepthModulationConnection (depth, modulator);
        EXPECT_FLOAT_EQ (manager.getModulationAmount (depth, modulator), 0.6f) << modulator;
        EXPECT_FLOAT_EQ (manager.getDepthModulationRange (depth, modulator), 0.0f) << modulator;
    }

    // Summing both channels shows no link was added anywhere.
    EXPECT_EQ (linksOn (0) + linksOn (1), 0);
    EXPECT_EQ (manager.getHighlightState()->getSelectedModulator(), -1);

    // Removal of such an assignment still resets it without touching any link.
    const auto record = manager.removeModulationConnection (depth, 3);
    EXPECT_TRUE (record.valid);
    // The record is still valid but reports no depth modulation, and the amount is reset to 0.
    EXPECT_FALSE (record.hadDepthModulation);
    EXPECT_FLOAT_EQ (manager.getModulationAmount (depth, 3), 0.0f);
}

//==============================================================================
TEST_F (ModulationManager, BypassListenersHearOnTheMessageThreadAndLeaveWhenDestroyed)
{
    // Built with the processor; the end of the test expects it to leave the manager's list when
    // destroyed.
    auto listener = std::make_unique<BypassListener> (&processor);
    manager.addListener (listener.get());
    // A repeated add is ignored: one send gives exactly one call.
    manager.addListener (listener.get()); // once only

    // Sent from the message thread, the call arrives before send returns, hence the immediate size
    // check.
    manager.sendConnectionBypassChangedMessage (4, 2);
    ASSERT_EQ (listener->calls.size(), 1u);
    EXPECT_EQ (listener->calls[0], std::make_pair (4, 2));

    // From another thread delivery is deferred: join the sender, then pump messages until the
    // second call arrives; offMessageThread staying 0 shows it arrived on the message thread.
    std::thread sender ([this] { manager.sendConnectionBypassChangedMessage (5, 1); });
    sender.join();
    ASSERT_TRUE (pellix::test::pumpMessagesUntil ([&] { return listener->calls.size() == 2u; }));
    EXPECT_EQ (listener->calls[1], std::make_pair (5, 1));
    EXPECT_EQ (listener->offMessageThread, 0);

    listener.reset();
    manager.sendConnectionBypassChangedMessage (4, 2); // would crash if the listener stayed listed
}

TEST_F (ModulationManager, PresetLoadResetsTheHighlightButKeepsTheSelection)
{
    auto& highlight = *manager.getHighlightState();
    highlight.setSelectedModulator (2);

    // The checks follow with no message pumping, so the manager is expected to react before
    // postMessage returns.
    processor.getMessageManagerInterface()->postMessage ("PRESET_LOAD_FINISHED", false);

    EXPECT_EQ (highlight.getHighlightedModulator(), -1);
    // The secondary highlight goes back to the default modulator, not to -1.
    EXPECT_EQ (highlight.getSecondaryHighlight(), highlight.getDefaultModulator());
    EXPECT_EQ (highlight.getSelectedModulator(), 2);
}
