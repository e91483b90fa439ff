// The parameter table as a host sees it through the built plug-in: step counts and default texts
// of the eleven parameters, and texts typed in by a user, one table of cases per value mapping,
// read back as the host shows them. VST3 hosts ask the plug-in for its texts; LV2 has no text
// conversion of its own, so there only the numbers are checked.
#include "host/HostFixture.h"

#include "definitions/ZRTSpecialCharacters.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pellix::test;
using pellix::host::PluginHostSession;

namespace
{
constexpr const char* kRateId = "ZRTPellixNode_Main_ModRate";

/** Where a value of each mapping sits in 0..1 (the mappings' own laws, written out). */
float decibelPosition (float db) { return (db + 60.0f) / 72.0f; }
float percentPosition (float fraction) { return fraction; }
float feedbackPosition (float value) { return value / 0.99f; }
float divisionPosition (float division) { return division / 27.0f; }

float frequencyPosition (float hz, float start, float end, float curve)
{
    const auto b = std::pow (10.0f, curve);
    return std::log10 ((hz - start) / (end - start) * (b - 1.0f) + 1.0f) / curve;
}

float ratePosition (float hz) { return frequencyPosition (hz, 0.01f, 20.0f, 3.0f); }
float highpassPosition (float hz) { return frequencyPosition (hz, 20.0f, 2500.0f, 2.0f); }
float lowpassPosition (float hz) { return frequencyPosition (hz, 160.0f, 20000.0f, 2.0f); }

struct DefaultRow
{
    const char* id;
    const char* text;
};

// The default of every parameter as a VST3 host shows it.
const DefaultRow kDefaults[] = {
    { "ZRTPellixNode_Main_InputGain", "0.0 dB" },   { "ZRTPellixNode_Main_OutputGain", "0.0 dB" },
    { "ZRTPellixNode_Main_DryWet", "50%" },         { "ZRTPellixNode_Main_TimeNorm", "50%" },
    { "ZRTPellixNode_Main_ModDepth", "50%" },       { "ZRTPellixNode_Main_ModRate", "0.25 Hz" },
    { "ZRTPellixNode_Main_ModRandomize", "0%" },    { "ZRTPellixNode_Main_Width", "100%" },
    { "ZRTPellixNode_Main_Feedback", "0%" },        { "ZRTPellixNode_Main_HPFreq", "160 Hz" },
    { "ZRTPellixNode_Main_LPFreq", "5.00 kHz" },
};

struct TextCase
{
    const char* id;
    const char* typed;
    float expectedValue; // normalised
    juce::String shown;
};

juce::AudioProcessorParameter* findById (juce::AudioPluginInstance& instance, const juce::String& id)
{
    for (auto* parameter : PluginHostSession::getPluginParameters (instance))
        if (PluginHostSession::getParameterId (*parameter) == juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu))
            return parameter;

    return nullptr;
}

/** Types each text into its parameter as a host does, then reads value and text back. */
void expectTextsTakeTheirValues (juce::AudioPluginInstance& instance, const std::vector<TextCase>& cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " <- \"" + c.typed + "\"");
        auto* parameter = findById (instance, c.id);
        ASSERT_NE (parameter, nullptr);

        juce::String error;
        ASSERT_TRUE (PluginHostSession::setParameterText (instance, PluginHostSession::getParameterId (*parameter), c.typed, error)) << error;
        EXPECT_NEAR (parameter->getValue(), c.expectedValue, 1.0e-4f);
        EXPECT_EQ (parameter->getText (parameter->getValue(), 100), c.shown);
    }
}

/** The instance's state with the rate's mapping property set to `mapping`, as a saved session
    of a user who switched the rate to note values would hold it. Empty when the state does not
    carry the property where the host keeps the plug-in's own data. */
juce::MemoryBlock withRateMapping (const juce::MemoryBlock& hostState, int mapping)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

    if (xml == nullptr)
        return {};

    auto* component = xml->getChildByName ("IComponent");

    if (component == nullptr)
        return {};

    juce::MemoryBlock pluginState;

    if (! pluginState.fromBase64Encoding (component->getAllSubText()))
        return {};

    // Same length before and after, so the lengths stored around the text stay right.
    const juce::String from ("ModRateCurrentMapping=\"0\"");
    const juce::String to ("ModRateCurrentMapping=\"" + juce::String (mapping) + "\"");
    const std::string bytes (static_cast<const char*> (pluginState.getData()), pluginState.getSize());
    const auto at = bytes.find (from.toStdString());

    if (at == std::string::npos || from.length() != to.length())
        return {};

    pluginState.copyFrom (to.toRawUTF8(), (int) at, (size_t) to.getNumBytesAsUTF8());
    component->deleteAllTextElements();
    component->addTextElement (pluginState.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

class HostParameterTable : public HostedPluginTest
{
};
} // namespace

TEST_P (HostParameterTable, StepCountsAreThoseOfContinuousParameters)
{
    auto instance = mPlugin.load();
    ASSERT_NE (instance, nullptr);
    const auto parameters = PluginHostSession::getPluginParameters (*instance);
    ASSERT_EQ (parameters.size(), std::size (kDefaults));

    // No parameter is discrete in the mappings a fresh instance starts in (the rate is in Hz).
    for (auto* parameter : parameters)
    {
        SCOPED_TRACE (parameter->getName (100));
        EXPECT_EQ (parameter->getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());
        EXPECT_FALSE (parameter->isDiscrete());
        EXPECT_FALSE (parameter->isBoolean());
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostParameterTable, ::testing::Values (BundleFormat::vst3, BundleFormat::lv2), printFormat);

TEST (HostParameterTexts, DefaultsShowTheirTexts)
{
    HostedPlugin plugin (BundleFormat::vst3);
    auto instance = plugin.load();
    ASSERT_NE (instance, nullptr);

    for (const auto& row : kDefaults)
    {
        SCOPED_TRACE (row.id);
        auto* parameter = findById (*instance, row.id);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 100), row.text);
        EXPECT_EQ (parameter->getText (parameter->getValue(), 100), row.text);
    }
}

TEST (HostParameterTexts, TypedTextsTakeTheTableValuesInEveryMapping)
{
    HostedPlugin plugin (BundleFormat::vst3);
    auto instance = plugin.load();
    ASSERT_NE (instance, nullptr);

    const auto minusInfinity = "-" + ZRTSpecialCharacters::InfinitySymbol + " dB";

    {
        SCOPED_TRACE ("Decibel");
        expectTextsTakeTheirValues (*instance, {
            { "ZRTPellixNode_Main_InputGain", "6", decibelPosition (6.0f), "6.0 dB" },
            { "ZRTPellixNode_Main_InputGain", "-12.34 dB", decibelPosition (-12.34f), "-12.3 dB" },
            { "ZRTPellixNode_Main_InputGain", "20", 1.0f, "12.0 dB" },
            { "ZRTPellixNode_Main_OutputGain", "-inf", 0.0f, minusInfinity },
            { "ZRTPellixNode_Main_OutputGain", "-90", 0.0f, minusInfinity },
            { "ZRTPellixNode_Main_OutputGain", "loud", 0.0f, minusInfinity }, // no number: stays where -90 put it
        });
    }

    {
        SCOPED_TRACE ("Percent");
        expectTextsTakeTheirValues (*instance, {
            { "ZRTPellixNode_Main_DryWet", "25%", percentPosition (0.25f), "25%" },
            { "ZRTPellixNode_Main_TimeNorm", "150", 1.0f, "100%" },
            { "ZRTPellixNode_Main_ModDepth", "-3", 0.0f, "0%" },
            { "ZRTPellixNode_Main_ModRandomize", "33", percentPosition (0.33f), "33%" },
            { "ZRTPellixNode_Main_Width", "80 %", percentPosition (0.8f), "80%" },
        });
    }

    {
        SCOPED_TRACE ("PercentScaled");
        expectTextsTakeTheirValues (*instance, {
            { "ZRTPellixNode_Main_Feedback", "50", feedbackPosition (0.495f), "50%" },
            { "ZRTPellixNode_Main_Feedback", "120", 1.0f, "100%" },
            { "ZRTPellixNode_Main_Feedback", "-5", 0.0f, "0%" },
        });
    }

    {
        SCOPED_TRACE ("Hz");
        expectTextsTakeTheirValues (*instance, {
            { kRateId, "2", ratePosition (2.0f), "2.00 Hz" },
            { kRateId, "0", 0.0f, "0.01 Hz" },
            { kRateId, "30 Hz", 1.0f, "20.0 Hz" },
            { "ZRTPellixNode_Main_HPFreq", "1.5 KHz", highpassPosition (1500.0f), "1.50 kHz" },
            { "ZRTPellixNode_Main_HPFreq", "9k", 1.0f, "2.50 kHz" },
            { "ZRTPellixNode_Main_LPFreq", "1.5k", lowpassPosition (1500.0f), "1.50 kHz" },
            { "ZRTPellixNode_Main_LPFreq", "30000", 1.0f, "20.0 kHz" },
            { "ZRTPellixNode_Main_LPFreq", "10", 0.0f, "160 Hz" },
            { "ZRTPellixNode_Main_LPFreq", "440", lowpassPosition (440.0f), "440 Hz" },
        });
    }
}

// What a host hears back for a text without a number is the parameter's present value, so
// setting it changes nothing; a text with a number beside it still takes its value.
TEST (HostParameterTexts, TextWithoutANumberLeavesEveryParameterAsItWas)
{
    HostedPlugin plugin (BundleFormat::vst3);
    auto instance = plugin.load();
    ASSERT_NE (instance, nullptr);

    const auto minusInfinity = "-" + ZRTSpecialCharacters::InfinitySymbol + " dB";

    const TextCase withNumber[] = {
        { "ZRTPellixNode_Main_InputGain", "-6.5 dB", decibelPosition (-6.5f), "-6.5 dB" },
        { "ZRTPellixNode_Main_OutputGain", "-inf", 0.0f, minusInfinity },
        { "ZRTPellixNode_Main_DryWet", "1e1", percentPosition (0.1f), "10%" },
        { "ZRTPellixNode_Main_TimeNorm", "+75%", percentPosition (0.75f), "75%" },
        { "ZRTPellixNode_Main_ModDepth", "150", 1.0f, "100%" },
        { kRateId, "2 Hz", ratePosition (2.0f), "2.00 Hz" },
        { "ZRTPellixNode_Main_ModRandomize", "-20", 0.0f, "0%" },
        { "ZRTPellixNode_Main_Width", "33 %", percentPosition (0.33f), "33%" },
        { "ZRTPellixNode_Main_Feedback", "50", feedbackPosition (0.495f), "50%" },
        { "ZRTPellixNode_Main_HPFreq", "1k", highpassPosition (1000.0f), "1.00 kHz" },
        { "ZRTPellixNode_Main_LPFreq", "2.5 kHz", lowpassPosition (2500.0f), "2.50 kHz" },
    };
    ASSERT_EQ (std::size (withNumber), std::size (kDefaults));

    const juce::String noNumber[] = { "abc", "", " ", "--", "?", "dB" };

    for (const auto& row : withNumber)
    {
        auto* parameter = findById (*instance, row.id);
        ASSERT_NE (parameter, nullptr);
        const auto key = PluginHostSession::getParameterId (*parameter);

        // Off the default and off where a text read as 0 would land.
        parameter->setValueNotifyingHost (0.37f);
        const auto before = parameter->getValue();
        const auto shown = parameter->getText (before, 100);

        for (const auto& text : noNumber)
        {
            SCOPED_TRACE (juce::String (row.id) + " <- \"" + text + "\"");
            EXPECT_NEAR (parameter->getValueForText (text), before, 1.0e-6f);

            juce::String error;
            ASSERT_TRUE (PluginHostSession::setParameterText (*instance, key, text, error)) << error;
            EXPECT_NEAR (parameter->getValue(), before, 1.0e-6f);
            EXPECT_EQ (parameter->getText (parameter->getValue(), 100), shown);
        }

        expectTextsTakeTheirValues (*instance, { row });
    }
}

TEST (HostParameterTexts, RateInNoteValuesAfterARestoredSession)
{
    HostedPlugin plugin (BundleFormat::vst3);
    auto first = plugin.load();
    ASSERT_NE (first, nullptr);

    const auto state = withRateMapping (PluginHostSession::saveState (*first), 1);
    ASSERT_GT (state.getSize(), 0u) << "the saved state carries the rate's mapping property";

    auto second = plugin.load();
    ASSERT_NE (second, nullptr);
    PluginHostSession::restoreState (*second, state);
    // The plug-in applies a state on its own message thread; the host waits until the rate
    // shows note values.
    auto* rate = findById (*second, kRateId);
    ASSERT_NE (rate, nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! rate->getText (rate->getValue(), 100).endsWith ("Hz"); }, 20000))
        << rate->getText (rate->getValue(), 100);

    {
        SCOPED_TRACE ("SyncRateInverted");
        expectTextsTakeTheirValues (*second, {
            { kRateId, "1/4t", divisionPosition (17.0f), "1/4 T" },
            { kRateId, "2 Bar", divisionPosition (7.0f), "2 Bar" },
            { kRateId, "32 bar", 0.0f, "32 Bar" },
            { kRateId, "1/64", 1.0f, "1/64" },
            { kRateId, "1/128", 1.0f, "1/64" }, // beyond the mapping's range: its end
            { kRateId, "1/8 D", divisionPosition (16.0f), "1/8 D" },
        });
    }
}
