// The "Parameters" tree: written, then applied, with and without locks, through a real
// processor; the host is told only of values that changed.

#include "ParameterTestProcessor.h"

#include "core/ZRTLogger.h"
#include "parameters/ZRTParameters.h"
#include "support/TestSupportFolder.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using pellix::test::ParameterTestProcessor;
using namespace ZRTParameters;

namespace
{
/** Counts what the host is told, per parameter index. */
struct HostRecorder final : juce::AudioProcessorListener
{
    // Registers on construction and unregisters on destruction; each test declares the recorder
    // after its processor, so it is destroyed first.
    explicit HostRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        // Keeps the index and the value reported with it, in arrival order.
        changes.push_back ({ index, value });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // Indices only, in arrival order, for comparing with an expected sequence.
    std::vector<int> indices() const
    {
        std::vector<int> result;
        for (const auto& c : changes)
            result.push_back (c.first);
        return result;
    }

    juce::AudioProcessor& processor;
    std::vector<std::pair<int, float>> changes;
};

// A void value leaves "mapped_value" absent, as in a file written without the property.
juce::ValueTree treeWith (const juce::String& childType, const juce::var& mappedValue)
{
    juce::ValueTree root ("Parameters");
    juce::ValueTree child (childType);
    if (! mappedValue.isVoid())
        child.setProperty ("mapped_value", mappedValue, nullptr);
    root.appendChild (child, nullptr);
    return root;
}

/** Moves every parameter away from its default so that applying a tree changes something. */
void scramble (ParameterTestProcessor& processor)
{
    // Spreads values by index, e.g. i = 2 gives 0.123 + 0.14 = 0.263, so each parameter differs
    // from the next.
    for (int i = 0; i < NumParameters; ++i)
        processor.parameter (i).setValue (0.123f + 0.07f * static_cast<float> (i));
}
} // namespace

TEST (ParametersTree, WrittenTreeHasOneChildPerParameterInHostOrder)
{
    ParameterTestProcessor processor;
    // A normalised 1 maps to the top of the gain range, 12, checked below.
    processor.parameter (InputGain).setValue (1.0f);
    // Sets the mapped value directly; the tree must store it within 0.05 of 1000.
    processor.parameter (LPFreq).setMappedValueIgnoringListenerNotifyingHost (1000.0f, nullptr);

    const auto tree = processor.manager().getParameterValueTree();
    EXPECT_EQ (tree.getType().toString(), "Parameters");
    // The root has no properties; its children, one per parameter, follow index order with
    // StringID[i] as their type.
    EXPECT_EQ (tree.getNumProperties(), 0);
    ASSERT_EQ (tree.getNumChildren(), NumParameters);

    for (int i = 0; i < NumParameters; ++i)
    {
        const auto child = tree.getChild (i);
        EXPECT_EQ (child.getType().toString(), StringID[i]);
        // Both values are stored as doubles, and the unmapped one equals the parameter's
        // normalised value.
        EXPECT_TRUE (child["unmapped_value"].isDouble());
        EXPECT_TRUE (child["mapped_value"].isDouble());
        EXPECT_FLOAT_EQ (static_cast<float> (static_cast<double> (child["unmapped_value"])), processor.parameter (i).getValue());
    }

    EXPECT_DOUBLE_EQ (static_cast<double> (tree.getChild (InputGain)["mapped_value"]), 12.0);
    EXPECT_NEAR (static_cast<double> (tree.getChild (LPFreq)["mapped_value"]), 1000.0, 0.05);
}

TEST (ParametersTree, WriteThenApplyRestoresEveryValue)
{
    for (bool ignoreLocks : { true, false })
    {
        SCOPED_TRACE (ignoreLocks ? "ignoring locks" : "with locks");
        ParameterTestProcessor source;
        scramble (source);
        const auto tree = source.manager().getParameterValueTree();

        ParameterTestProcessor target;
        HostRecorder host (target);
        // Passing through XML text makes every value arrive as a string.
        target.manager().setParameterValueTree (juce::ValueTree::fromXml (tree.toXmlString()), ignoreLocks);

        for (int i = 0; i < NumParameters; ++i)
        {
            EXPECT_NEAR (target.parameter (i).getValue(), source.parameter (i).getValue(), 1.0e-5f) << StringID[i];
            EXPECT_NEAR (target.parameter (i).getMappedValue(), source.parameter (i).getMappedValue(),
                         1.0e-4f * (1.0f + std::abs (source.parameter (i).getMappedValue()))) << StringID[i];
        }

        // Ignoring locks, the host is told nothing; with locks, each parameter is reported once,
        // since scramble changed all of them.
        if (ignoreLocks)
            EXPECT_TRUE (host.changes.empty()) << "a restore does not report to the host";
        else
            EXPECT_EQ (host.changes.size(), static_cast<std::size_t> (NumParameters));
    }
}

TEST (ParametersTree, HostIsToldOnlyOfChangedValues)
{
    ParameterTestProcessor processor;
    // Captured before any change, so applying it moves values back to their defaults.
    const auto defaults = processor.manager().getParameterValueTree();

    processor.parameter (DryWet).setValue (0.9f);
    processor.parameter (HPFreq).setValue (0.1f);

    HostRecorder host (processor);
    // Only DryWet and HPFreq differ from the tree, so only they are reported, in that order;
    // DryWet's default normalised value is 0.5.
    processor.manager().setParameterValueTree (defaults, false);

    EXPECT_EQ (host.indices(), (std::vector<int> { DryWet, HPFreq }));
    EXPECT_NEAR (host.changes[0].second, 0.5f, 1.0e-5f);

    host.changes.clear();
    // The values already match, so a second apply reports nothing.
    processor.manager().setParameterValueTree (defaults, false);
    EXPECT_TRUE (host.changes.empty()) << "applying the same values again tells the host nothing";
}

TEST (ParametersTree, LocksKeepValuesUnlessIgnored)
{
    for (bool ignoreLocks : { false, true })
    {
        ParameterTestProcessor processor;
        // Width is locked, DryWet is not.
        processor.session().setParameterLocked (StringID[Width], true);
        processor.parameter (Width).setValue (0.3f);
        processor.parameter (DryWet).setValue (0.3f);

        auto tree = processor.manager().getParameterValueTree();
        tree.getChild (Width).setProperty ("mapped_value", 0.9, nullptr);
        tree.getChild (DryWet).setProperty ("mapped_value", 0.9, nullptr);

        // With locks honoured, Width keeps 0.3 while DryWet takes 0.9; ignoring locks, both take
        // 0.9.
        processor.manager().setParameterValueTree (tree, ignoreLocks);
        EXPECT_FLOAT_EQ (processor.parameter (Width).getValue(), ignoreLocks ? 0.9f : 0.3f) << ignoreLocks;
        EXPECT_FLOAT_EQ (processor.parameter (DryWet).getValue(), 0.9f) << ignoreLocks;
    }
}

TEST (ParametersTree, StoredValuesAreReadThroughTheActiveMapping)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* label;
        int parameter;
        juce::var stored;
        float expectedMapped;
    };

    // A missing value reads as 0 and is clamped, so LPFreq lands on 160. NaN, as a number or text,
    // and non-numeric text take the parameter's default (LPFreq 5000, HPFreq 160, DryWet 0.5);
    // infinities clamp to the range ends; numeric text parses.
    const Case cases[] = {
        { "input gain above the range is the top", InputGain, 20.0, 12.0f },
        // A child without "mapped_value" reads as 0, clamped into the range like any value.
        { "a missing value reads as 0 dB", InputGain, juce::var(), 0.0f },
        { "a missing value reads as 0 percent", DryWet, juce::var(), 0.0f },
        { "a missing width reads as 0", Width, juce::var(), 0.0f },
        { "a missing lowpass reads as 0, the bottom of its range", LPFreq, juce::var(), 160.0f },
        { "NaN takes the default", LPFreq, nan, 5000.0f },
        { "text NaN takes the default", HPFreq, "nan", 160.0f },
        { "+inf is the top", LPFreq, inf, 20000.0f },
        { "-inf is the bottom", HPFreq, -inf, 20.0f },
        { "a number in text form (as restored from XML)", Feedback, "0.5", 0.5f },
        { "text that is not a number takes the default", Feedback, "lots", 0.0f },
        { "text with trailing garbage takes the default", DryWet, "0.2abc", 0.5f },
        { "below the range is the bottom", ModRate, -4.0, 0.01f },
    };

    // Each case scrambles a fresh processor, so matching a default shows the tree was applied, not
    // that the value was left alone.
    for (const auto& c : cases)
    {
        ParameterTestProcessor processor;
        scramble (processor);
        processor.manager().setParameterValueTree (treeWith (StringID[c.parameter], c.stored), false);
        EXPECT_NEAR (processor.parameter (c.parameter).getMappedValue(), c.expectedMapped,
                     1.0e-3f * (1.0f + std::abs (c.expectedMapped))) << c.label;
    }
}

TEST (ParametersTree, DamagedValuesLeaveALogLineMissingOnesDoNot)
{
    pellix::test::TemporarySupportFolder folder; // a log of this test's own
    const auto linesNaming = [] (const juce::String& identifier)
    {
        juce::StringArray lines;
        // Rereads the whole log each time and counts lines holding both the phrase and the
        // identifier.
        lines.addLines (ZRTLogger::getLogFile().loadFileAsString());
        int n = 0;
        for (const auto& line : lines)
            n += line.contains ("unreadable mapped_value") && line.contains (identifier) ? 1 : 0;
        return n;
    };

    ParameterTestProcessor processor;
    juce::ValueTree root ("Parameters");
    const auto add = [&root] (int index, const juce::var& value)
    {
        juce::ValueTree child (StringID[index]);
        if (! value.isVoid())
            child.setProperty ("mapped_value", value, nullptr);
        root.appendChild (child, nullptr);
    };

    // Unreadable text and NaN each log once; the missing value and the valid 440 log nothing, and
    // 440 is still applied.
    add (Feedback, "lots");
    add (HPFreq, std::numeric_limits<double>::quiet_NaN());
    add (DryWet, juce::var());   // an older file without the property
    add (LPFreq, 440.0);
    processor.manager().setParameterValueTree (root, true);

    EXPECT_EQ (linesNaming (StringID[Feedback]), 1);
    EXPECT_EQ (linesNaming (StringID[HPFreq]), 1);
    EXPECT_EQ (linesNaming (StringID[DryWet]), 0);
    EXPECT_EQ (linesNaming (StringID[LPFreq]), 0);
    EXPECT_NEAR (processor.parameter (LPFreq).getMappedValue(), 440.0f, 0.5f);
}

TEST (ParametersTree, AHzValueAppliedInTheTempoMappingIsADivision)
{
    ParameterTestProcessor processor;
    auto& rate = processor.parameter (ModRate);
    // With skip model 1, the mapping this test names the tempo mapping, a stored 2.5 is snapped to
    // a division: the mapped value 3, shown as "8 Bar".
    rate.setCurrentMappingSkipModel (1);

    processor.manager().setParameterValueTree (treeWith (StringID[ModRate], 2.5), false);
    EXPECT_FLOAT_EQ (rate.getMappedValue(), 3.0f);
    EXPECT_EQ (rate.getCurrentValueAsText(), "8 Bar");
}

TEST (ParametersTree, UnknownChildrenAreSkippedAndOrderDoesNotMatter)
{
    ParameterTestProcessor processor;
    juce::ValueTree tree ("Parameters");
    // A full-identifier Width, an unknown name, the short name "InputGain", then the full
    // InputGain identifier; the unknown child changes nothing, and InputGain ends at -12.
    for (auto [type, value] : { std::pair<const char*, double> { "ZRTPellixNode_Main_Width", 0.25 },
                                { "NoSuchParameter", 0.9 },
                                { "InputGain", 6.0 },
                                { "ZRTPellixNode_Main_InputGain", -12.0 } })
    {
        juce::ValueTree child (type);
        child.setProperty ("mapped_value", value, nullptr);
        tree.appendChild (child, nullptr);
    }

    const auto dryWetBefore = processor.parameter (DryWet).getValue();
    processor.manager().setParameterValueTree (tree, false);
    EXPECT_FLOAT_EQ (processor.parameter (Width).getMappedValue(), 0.25f);
    EXPECT_NEAR (processor.parameter (InputGain).getMappedValue(), -12.0f, 1.0e-4f);
    // DryWet has no child, so its value stays as it was.
    EXPECT_EQ (processor.parameter (DryWet).getValue(), dryWetBefore) << "parameters without a child keep their values";
}

TEST (ParametersTree, SubPresetTreeOfTheEffectNode)
{
    ParameterTestProcessor source;
    scramble (source);
    // Children of the node-3 sub-preset tree carry short names; node 7 yields an empty tree.
    const auto tree = source.manager().getParameterSubPresetValueTree (3);
    ASSERT_EQ (tree.getNumChildren(), NumParameters);
    for (int i = 0; i < NumParameters; ++i)
        EXPECT_EQ (tree.getChild (i).getType().toString(), ZRTParameters::getParameterInfo (i).shortName);

    EXPECT_EQ (source.manager().getParameterSubPresetValueTree (7).getNumChildren(), 0);

    ParameterTestProcessor target;
    target.session().setParameterLocked (StringID[Feedback], true);
    const auto lockedBefore = target.parameter (Feedback).getValue();
    HostRecorder host (target);
    // Locks always apply here: Feedback keeps its value, and the host is told of the other
    // NumParameters - 1.
    target.manager().setParameterSubPresetValueTree (tree, 3);

    for (int i = 0; i < NumParameters; ++i)
    {
        if (i == Feedback)
            EXPECT_EQ (target.parameter (i).getValue(), lockedBefore) << "locks always apply to sub-presets";
        else
            EXPECT_NEAR (target.parameter (i).getValue(), source.parameter (i).getValue(), 1.0e-5f) << StringID[i];
    }
    EXPECT_EQ (host.changes.size(), static_cast<std::size_t> (NumParameters - 1));

    // Full identifiers name nothing in a sub-preset tree.
    target.manager().setParameterSubPresetValueTree (treeWith (StringID[Width], 0.1), 3);
    EXPECT_NE (target.parameter (Width).getMappedValue(), 0.1f);
    target.manager().setParameterSubPresetValueTree (treeWith ("Width", 0.1), 3);
    EXPECT_FLOAT_EQ (target.parameter (Width).getMappedValue(), 0.1f);
}

TEST (ParametersTree, LiveValues)
{
    ParameterTestProcessor processor;
    processor.parameter (DryWet).setValue (0.9f);
    // For DryWet, the live mapped value equals the normalised 0.9.
    EXPECT_FLOAT_EQ (processor.manager().getLiveParameterValue (DryWet), 0.9f);
    EXPECT_FLOAT_EQ (processor.manager().getLiveParameterMappedValue (DryWet), 0.9f);

    processor.parameter (ModRate).setCurrentMappingSkipModel (1);
    processor.parameter (ModRate).setValue (0.5f);
    // In the tempo mapping, a normalised 0.5 reads live as 14.
    EXPECT_FLOAT_EQ (processor.manager().getLiveParameterMappedValue (ModRate), 14.0f);
}

TEST (ParametersTree, StoredSwitchesReadAsBooleansOrNotAtAll)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    const struct
    {
        juce::var stored;
        std::optional<bool> expected;
    } cases[] = {
        { true, true },       { false, false },     { 1, true },           { 0, false },        { -2.5, true },
        { "1", true },        { " 0 ", false },     { "TRUE", true },      { " false ", false }, { "yes", std::nullopt },
        { "", std::nullopt }, { {}, std::nullopt }, { nan, std::nullopt }, { inf, std::nullopt }, { "-inf", std::nullopt },
    };

    // Booleans and finite numbers are read, nonzero as true; "1", "0", "true" and "false" are read
    // regardless of case and surrounding spaces; other text, empty, void and non-finite values
    // give nullopt.
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        // The case's place, not its value: the framework cannot turn a NaN into text.
        SCOPED_TRACE (i);
        EXPECT_EQ (ZRTParameterManager::readStoredSwitch (cases[i].stored), cases[i].expected);
    }
}
