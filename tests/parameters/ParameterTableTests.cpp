// The eleven host parameters as the host sees them: order, identifiers, names, defaults, step
// counts, default texts and texts typed back in, through a real processor holding them.

#include "ParameterTestProcessor.h"

#include "definitions/ZRTSpecialCharacters.h"
#include "parameters/ZRTNodeDefines.h"
#include "parameters/ZRTParameters.h"

#include <gtest/gtest.h>

using pellix::test::ParameterTestProcessor;

namespace
{
// One host-facing expectation per parameter, read by index, so the rows must follow the host's
// parameter order and ZRTParameters::StringID.
struct HostRow
{
    const char* identifier;
    const char* name;
    // Where the default sits in 0..1 as the host reports it, compared within 1e-4, so four
    // decimals suffice. For the input gain, 0.8333 is 60/72: 0 dB in the -60..12 dB span that the
    // text cases below show.
    float defaultNormalised;
    // The default in the parameter's own units (dB, Hz or a 0..1 fraction), read through
    // getMappedValue.
    float defaultMapped;
    // The exact text shown for the default, compared with EXPECT_EQ, so digits, unit and spacing
    // must all match.
    juce::String defaultText;
};

// Eleven rows indexed with i up to 10; another parameter needs a row here and a change to each
// count of 11 in the test below.
const HostRow hostRows[] = {
    { "ZRTPellixNode_Main_InputGain", "Input", 0.8333f, 0.0f, "0.0 dB" },
    { "ZRTPellixNode_Main_OutputGain", "Output", 0.8333f, 0.0f, "0.0 dB" },
    { "ZRTPellixNode_Main_DryWet", "Dry Wet", 0.5f, 0.5f, "50%" },
    { "ZRTPellixNode_Main_TimeNorm", "Time", 0.5f, 0.5f, "50%" },
    { "ZRTPellixNode_Main_ModDepth", "Mod Depth", 0.5f, 0.5f, "50%" },
    { "ZRTPellixNode_Main_ModRate", "Rate", 0.3712f, 0.25f, "0.25 Hz" },
    { "ZRTPellixNode_Main_ModRandomize", "Randomize", 0.0f, 0.0f, "0%" },
    { "ZRTPellixNode_Main_Width", "Width", 1.0f, 1.0f, "100%" },
    { "ZRTPellixNode_Main_Feedback", "Feedback", 0.0f, 0.0f, "0%" },
    { "ZRTPellixNode_Main_HPFreq", "Highpass", 0.4094f, 160.0f, "160 Hz" },
    { "ZRTPellixNode_Main_LPFreq", "Lowpass", 0.7003f, 5000.0f, "5.00 kHz" },
};
} // namespace

// Walks the host's parameter list and checks each entry against its row. It then finds the same
// object again through the manager, by index and by identifier.
TEST (ParameterTable, HostSeesElevenParametersInTableOrder)
{
    ParameterTestProcessor processor;
    const auto& hostParameters = processor.getParameters();
    // ASSERT stops here, because the loop below indexes hostParameters up to 10.
    ASSERT_EQ (hostParameters.size(), 11);

    for (int i = 0; i < 11; ++i)
    {
        const auto& row = hostRows[i];
        // The list holds base-class pointers; ASSERT_NE aborts the test before a failed cast could
        // be dereferenced.
        auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (hostParameters[i]);
        ASSERT_NE (withID, nullptr) << i;

        EXPECT_EQ (withID->getParameterIndex(), i);
        EXPECT_EQ (withID->paramID, row.identifier);
        EXPECT_EQ (withID->getName (100), row.name);
        // No label: the unit appears only in the value text, as in "0.0 dB".
        EXPECT_EQ (withID->getLabel(), "");
        EXPECT_EQ (withID->getVersionHint(), 1);
        EXPECT_TRUE (withID->isAutomatable());
        EXPECT_FALSE (withID->isMetaParameter());
        EXPECT_FALSE (withID->isDiscrete());
        EXPECT_FALSE (withID->isBoolean());
        EXPECT_EQ (withID->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_NEAR (withID->getDefaultValue(), row.defaultNormalised, 1.0e-4f) << row.identifier;
        EXPECT_NEAR (withID->getValue(), row.defaultNormalised, 1.0e-4f) << row.identifier;
        EXPECT_EQ (withID->getCurrentValueAsText(), row.defaultText) << row.identifier;
        // In the default mapping each parameter reports the host's default step count; the rate's
        // tempo mapping reports 28 instead.
        EXPECT_EQ (withID->getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps()) << row.identifier;

        EXPECT_EQ (ZRTParameters::StringID[i], row.identifier);
        // The identifier lookup must return the very object the host holds.
        EXPECT_EQ (processor.manager().getParameterForIdString (row.identifier), hostParameters[i]);
        EXPECT_EQ (processor.manager().getParameterForID (i), hostParameters[i]);
        // The tolerance grows with the value: 0.001 at 0 and about 5 at 5000 Hz, so float rounding
        // of a large frequency does not fail.
        EXPECT_NEAR (processor.parameter (i).getMappedValue(), row.defaultMapped, 1.0e-3f * (1.0f + row.defaultMapped)) << row.identifier;
    }

    // Index lookup is bounded on both sides and answers null outside 0..10.
    EXPECT_EQ (processor.manager().getParameterForID (11), nullptr);
    EXPECT_EQ (processor.manager().getParameterForID (-1), nullptr);
    // Only the full identifier matches; a bare suffix without the node prefix is not found.
    EXPECT_EQ (processor.manager().getParameterForIdString ("InputGain"), nullptr);
}

// Each case types a text as a host would, applies the result, and checks both the mapped value and
// the text shown back.
TEST (ParameterTable, SettingByTextGivesTheTableValues)
{
    using namespace ZRTParameters;

    struct Case
    {
        const char* label;
        int parameter;
        const char* text;
        float mapped;
        juce::String readBack;
    };

    // Built at run time from ZRTSpecialCharacters. "-inf" and anything below -60 dB both read back
    // as this text.
    const auto minusInfinityText = "-" + ZRTSpecialCharacters::InfinitySymbol + " dB";

    // Feedback shows the percent of its normalised position, while its mapped range ends at 0.99.
    // So "50" maps to 0.495 yet reads back as "50%". Frequency texts take "1.5 KHz", "9k" and
    // "1.5k" alike.
    const Case cases[] = {
        { "dB", InputGain, "6", 6.0f, "6.0 dB" },
        { "dB clamped at the top", InputGain, "20", 12.0f, "12.0 dB" },
        { "dB minus infinity", OutputGain, "-inf", -60.0f, minusInfinityText },
        { "dB below the range", OutputGain, "-90", -60.0f, minusInfinityText },
        { "dB not a number", OutputGain, "loud", 0.0f, "0.0 dB" },
        { "percent", DryWet, "25%", 0.25f, "25%" },
        { "percent clamped", TimeNorm, "150", 1.0f, "100%" },
        { "percent below", ModDepth, "-3", 0.0f, "0%" },
        { "rate Hz", ModRate, "2", 2.0f, "2.00 Hz" },
        { "rate Hz clamped at the bottom", ModRate, "0", 0.01f, "0.01 Hz" },
        { "randomize", ModRandomize, "33", 0.33f, "33%" },
        { "width", Width, "80", 0.8f, "80%" },
        { "feedback scaled", Feedback, "50", 0.495f, "50%" },
        { "feedback clamped", Feedback, "120", 0.99f, "100%" },
        { "highpass", HPFreq, "1.5 KHz", 1500.0f, "1.50 kHz" },
        { "highpass clamped", HPFreq, "9k", 2500.0f, "2.50 kHz" },
        { "lowpass", LPFreq, "1.5k", 1500.0f, "1.50 kHz" },
        { "lowpass clamped at the top", LPFreq, "30000", 20000.0f, "20.0 kHz" },
        { "lowpass clamped at the bottom", LPFreq, "10", 160.0f, "160 Hz" },
    };

    for (const auto& c : cases)
    {
        // A fresh processor per case, so each text starts from the defaults.
        ParameterTestProcessor processor;
        auto& parameter = processor.parameter (c.parameter);
        // getValueForText only returns a normalised position; nothing changes until setValue
        // applies it.
        parameter.setValue (parameter.getValueForText (c.text));

        // A relative tolerance as in the table test; std::abs matters because gain cases reach
        // -60.
        EXPECT_NEAR (parameter.getMappedValue(), c.mapped, 1.0e-3f * (1.0f + std::abs (c.mapped))) << c.label;
        EXPECT_EQ (parameter.getCurrentValueAsText(), c.readBack) << c.label;

        // A host round trip of the text keeps the value.
        EXPECT_NEAR (parameter.getValueForText (parameter.getCurrentValueAsText()), parameter.getValue(), 2.0e-3f) << c.label;
    }
}

// A text without a number is a slip, not a value: the host gets the present value back (so that
// setting what it gets changes nothing), in every parameter and in both of the rate's mappings.
TEST (ParameterTable, TextWithoutANumberAnswersThePresentValue)
{
    // Texts with no digits, bare units and "nan"; each must be refused rather than read as 0.
    const juce::String texts[] = { "abc", "", " ", "--", "?", "dB", "%", "Hz", "kHz", "nan" };

    // Every parameter, in each mapping it has.
    for (int index = 0; index < ZRTParameters::NumParameters; ++index)
    {
        for (const int mapping : { 0, 1 })
        {
            ParameterTestProcessor processor;
            auto& parameter = processor.parameter (index);
            // Skips index 1 where the description lists fewer than two mappings.
            if (mapping >= parameter.getParamInfo().mappings.size())
                continue;
            parameter.setCurrentMappingSkipModel (mapping);

            // Off the default, and off the place where the old reading of 0 would land.
            parameter.setValue (0.37f);
            // Captured once; every refused text must leave exactly this value and this display.
            const auto before = parameter.getValue();
            const auto shown = parameter.getCurrentValueAsText();

            for (const auto& text : texts)
            {
                SCOPED_TRACE (parameter.getName (100) + " mapping " + juce::String (mapping) + " <- \"" + text + "\"");
                // findValueForText reports a refusal as an empty optional; getValueForText turns
                // that into the present position.
                EXPECT_FALSE (parameter.findValueForText (text).has_value());
                // Exact equality: the present normalised value is returned as is, not re-derived
                // from its display text.
                EXPECT_EQ (parameter.getValueForText (text), before);
                parameter.setValue (parameter.getValueForText (text));
                // Setting the answer back changes nothing, so the display is still what it was
                // before any text was tried.
                EXPECT_EQ (parameter.getCurrentValueAsText(), shown);
            }
        }
    }
}

// ModRate's mapping 1 holds division indices 0..27, with label texts going in and out.
TEST (ParameterTable, RateInItsTempoMappingAsTheHostSeesIt)
{
    struct Case
    {
        const char* text;
        float division;
        juce::String readBack;
    };

    // Parsing ignores the case of "bar" and the space before "t", and output is normalised to
    // forms such as "1/4 T". "1/128" parses but clamps to 27, while "1/256" gives division 0.
    const Case cases[] = {
        { "1/4t", 17.0f, "1/4 T" },
        { "2 Bar", 7.0f, "2 Bar" },
        { "32 bar", 0.0f, "32 Bar" },
        { "1/64", 27.0f, "1/64" },
        { "1/128", 27.0f, "1/64" },   // beyond the mapping's range: clamped to its end
        { "1/256", 0.0f, "32 Bar" },  // unknown label
    };

    for (const auto& c : cases)
    {
        ParameterTestProcessor processor;
        auto& rate = processor.parameter (ZRTParameters::ModRate);
        rate.setCurrentMappingSkipModel (1);

        // 28 steps, one per division index 0..27.
        EXPECT_EQ (rate.getNumSteps(), 28);
        // The default is division 7 ("2 Bar"), at 7/27 of the normalised range.
        EXPECT_NEAR (rate.getDefaultValue(), 7.0f / 27.0f, 1.0e-5f);

        // The text becomes a normalised position and then a division; getMappedValue returns the
        // division index as a float.
        rate.setValue (rate.getValueForText (c.text));
        EXPECT_FLOAT_EQ (rate.getMappedValue(), c.division) << c.text;
        EXPECT_EQ (rate.getCurrentValueAsText(), c.readBack) << c.text;
    }
}

// The default's normalised position is a float; reading it back must give the default itself,
// so that a fresh instance runs at exactly 0 dB and stores exactly its defaults.
TEST (ParameterTable, DefaultsReadBackExactly)
{
    // One processor for every check; nothing changes a value before the rate section at the end.
    ParameterTestProcessor processor;
    // Taken before the loop; its children are read by parameter index, each storing its value
    // under "mapped_value".
    const auto tree = processor.manager().getParameterValueTree();

    for (int i = 0; i < ZRTParameters::NumParameters; ++i)
    {
        auto& parameter = processor.parameter (i);
        // The active mapping's own float default; every comparison below is exact, with no
        // tolerance.
        const auto expected = parameter.getActiveMapping().defaultValue;
        SCOPED_TRACE (parameter.getIdentifier());

        EXPECT_EQ (parameter.getMappedValue(), expected);
        // The smoothed read used by the audio thread must also give the default exactly.
        EXPECT_EQ (parameter.getNextSmoothMappedValue (64), expected);
        // Both sides are widened to double, so the stored value must equal the float default bit
        // for bit.
        EXPECT_EQ (static_cast<double> (tree.getChild (i)["mapped_value"]), static_cast<double> (expected));
    }

    // The rate's tempo mapping too: its default is division 7 ("2 Bar").
    auto& rate = processor.parameter (ZRTParameters::ModRate);
    rate.setCurrentMappingSkipModel (1);
    // The tempo mapping's default position must map back to exactly 7, not 6.99 or 7.01.
    rate.setValue (rate.getDefaultValue());
    EXPECT_EQ (rate.getMappedValue(), 7.0f);
}

// Indices just outside 0..10 and far outside it return an empty description instead of reading
// past the table.
TEST (ParameterTable, DescriptionsOutsideTheTableAreEmpty)
{
    for (int index : { -1, 11, 1000 })
    {
        const auto info = ZRTParameters::getParameterInfo (index);
        EXPECT_TRUE (info.mappings.isEmpty()) << index;
        EXPECT_TRUE (info.identifier.isEmpty()) << index;
        EXPECT_EQ (info.modulationChannelOffset, -1) << index;
        EXPECT_FALSE (info.hasMappingChoice) << index;
        EXPECT_EQ (info.nodeID, 0) << index;
    }
}

// getParameterInfo returns a separate value on each call; editing one copy, even its mapping list,
// leaves another untouched.
TEST (ParameterTable, DescriptionsAreIndependentCopies)
{
    auto first = ZRTParameters::getParameterInfo (ZRTParameters::ModRate);
    const auto second = ZRTParameters::getParameterInfo (ZRTParameters::ModRate);

    // ModRate's two mappings in order: "Hz" first, which is active on a fresh processor, then the
    // tempo mapping.
    ASSERT_EQ (first.mappings.size(), 2);
    EXPECT_EQ (first.mappings[0].name, "Hz");
    EXPECT_EQ (first.mappings[1].name, "SyncRateInverted");
    EXPECT_TRUE (first.hasMappingChoice);
    // The property holding the active mapping index; only the rate has one, as the loop below
    // checks.
    EXPECT_EQ (first.activeMappingProperty.toString(), "ModRateCurrentMapping");

    // getReference edits first's own array in place, so the check on second proves the arrays are
    // not shared.
    first.mappings.getReference (0).defaultValue = 9.0f;
    first.name = "changed";
    EXPECT_FLOAT_EQ (second.mappings[0].defaultValue, 0.25f);
    EXPECT_EQ (second.name, "Rate");

    // Every entry belongs to node 3 ("ZRTPellixNode_Main") and its node parameter index equals its
    // table index.
    for (int i = 0; i < ZRTParameters::NumParameters; ++i)
    {
        const auto info = ZRTParameters::getParameterInfo (i);
        EXPECT_EQ (info.identifier, ZRTParameters::StringID[i]);
        EXPECT_EQ (info.nodeID, 3);
        EXPECT_EQ (info.nodeParameterIndex, i);
        EXPECT_TRUE (info.hasModulationInput);
        EXPECT_EQ (info.hasMappingChoice, i == ZRTParameters::ModRate);
        EXPECT_EQ (info.activeMappingProperty.isNull(), i != ZRTParameters::ModRate);
    }

    // The rate's lower end and the feedback's upper end come from single precision.
    EXPECT_DOUBLE_EQ (second.mappings[0].range.start, 0.009999999776482582);
    // EXPECT_DOUBLE_EQ allows only a few ulps, so the expected value must be 0.99f widened, not
    // the decimal 0.99.
    EXPECT_DOUBLE_EQ (ZRTParameters::getParameterInfo (ZRTParameters::Feedback).mappings[0].range.end, 0.9900000095367432);
}

// getModIdentifier builds a name from modAmountName plus the modulator number, and a cached entry
// for that number and kind wins.
TEST (ParameterTable, ModulationPropertyNames)
{
    auto info = ZRTParameters::getParameterInfo (0);
    // With no name set, the identifier is just the number, negative ones included.
    EXPECT_EQ (info.getModIdentifier (ZRTParamInfo::amount, 12).toString(), "12");
    EXPECT_EQ (info.getModIdentifier (ZRTParamInfo::bypass, -3).toString(), "-3");

    info.modAmountName = "Amount";
    EXPECT_EQ (info.getModIdentifier (ZRTParamInfo::amount, 12).toString(), "Amount12");

    // Cache rows are indexed by modulator number, so two rows cover 0 and 1.
    info.modIdentifierCache.resize (2);
    info.modIdentifierCache[1][ZRTParamInfo::bipolar] = "cachedBipolar";
    EXPECT_EQ (info.getModIdentifier (ZRTParamInfo::bipolar, 1).toString(), "cachedBipolar");
    // An unset slot falls back to the built name, even in a row where another kind is cached.
    EXPECT_EQ (info.getModIdentifier (ZRTParamInfo::amount, 1).toString(), "Amount1");
}

// Node names resolve by exact, case-sensitive match; unknown names, the empty one included, give
// -1.
TEST (ParameterTable, NodeNames)
{
    EXPECT_EQ (ZRTNodeDefines::getNodeID ("ZRTPellixNode_Main"), 3);
    EXPECT_EQ (ZRTNodeDefines::getNodeID ("MidiOutputNode"), 5);
    EXPECT_EQ (ZRTNodeDefines::getNodeID ("AudioInputNode"), 1);
    EXPECT_EQ (ZRTNodeDefines::getNodeID (""), -1);
    EXPECT_EQ (ZRTNodeDefines::getNodeID ("audioinputnode"), -1);
    // Entry 0 is the name without the "_Main" suffix that getNodeID resolves to 3.
    EXPECT_EQ (ZRTNodeDefines::NodeTypeString[0], "ZRTPellixNode");
}
