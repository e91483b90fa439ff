// The built VST3 and LV2 bundles as a host sees them: description, bus layouts, parameters and
// their texts, state round trips.
#include "host/HostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace pellix::test;
using pellix::host::PluginHostSession;

namespace
{
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float defaultValue; // normalised
};

// The eleven host parameters, in host order, with the normalised defaults a host receives.
const ExpectedParameter kExpectedParameters[] = {
    { "ZRTPellixNode_Main_InputGain", "Input", 0.8333f },
    { "ZRTPellixNode_Main_OutputGain", "Output", 0.8333f },
    { "ZRTPellixNode_Main_DryWet", "Dry Wet", 0.5f },
    { "ZRTPellixNode_Main_TimeNorm", "Time", 0.5f },
    { "ZRTPellixNode_Main_ModDepth", "Mod Depth", 0.5f },
    { "ZRTPellixNode_Main_ModRate", "Rate", 0.3712f },
    { "ZRTPellixNode_Main_ModRandomize", "Randomize", 0.0f },
    { "ZRTPellixNode_Main_Width", "Width", 1.0f },
    { "ZRTPellixNode_Main_Feedback", "Feedback", 0.0f },
    { "ZRTPellixNode_Main_HPFreq", "Highpass", 0.4094f },
    { "ZRTPellixNode_Main_LPFreq", "Lowpass", 0.7003f },
};

/** Whether a host of the format shows a plug-in parameter identifier as `hostId`. */
bool isHostVisibleId (BundleFormat format, const juce::String& hostId, const juce::String& id)
{
    // LV2 names a parameter by a URI below the plug-in's own.
    if (format == BundleFormat::lv2)
        return hostId.contains ("urn:quorvel:pellix:") && hostId.endsWith (":" + id);

    // VST3 carries numbers: the wrapper's hash of the identifier, top bit cleared.
    return hostId == juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
}

class HostPlugin : public HostedPluginTest
{
};
} // namespace

TEST_P (HostPlugin, DescribesItselfAsTheEffect)
{
    juce::PluginDescription description;
    ASSERT_TRUE (mPlugin.describe (description));
    EXPECT_EQ (description.name, "Pellix");
    EXPECT_FALSE (description.isInstrument);

    if (GetParam() == BundleFormat::vst3)
    {
        EXPECT_EQ (description.manufacturerName, "Quorvel");
        EXPECT_EQ (description.version, "1.3.0");
    }
    else
    {
        EXPECT_EQ (description.fileOrIdentifier, "urn:quorvel:pellix");
    }

    auto instance = mPlugin.load();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Pellix");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);
    EXPECT_EQ (instance->getMainBusNumInputChannels(), 2);
}

TEST_P (HostPlugin, AcceptsMonoOrStereoInWithStereoOutOnly)
{
    using Set = juce::AudioChannelSet;
    struct Case { const char* name; Set in, out; bool vst3, lv2; };
    // LV2 ports are fixed when the bundle is built: only the stereo pair exists there. A VST3
    // host may switch any bus off; the wrapper then feeds the processor silence.
    const Case cases[] = {
        { "stereo in, stereo out", Set::stereo(), Set::stereo(), true, true },
        { "mono in, stereo out", Set::mono(), Set::stereo(), true, false },
        { "stereo in, mono out", Set::stereo(), Set::mono(), false, false },
        { "mono in, mono out", Set::mono(), Set::mono(), false, false },
        { "no input, stereo out", Set::disabled(), Set::stereo(), true, false },
        { "5.1 in, stereo out", Set::create5point1(), Set::stereo(), false, false },
        { "stereo in, 5.1 out", Set::stereo(), Set::create5point1(), false, false },
        { "quad in, quad out", Set::quadraphonic(), Set::quadraphonic(), false, false },
    };

    auto instance = mPlugin.load();
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (instance->getBusCount (true), 1);
    ASSERT_EQ (instance->getBusCount (false), 1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        const auto expected = GetParam() == BundleFormat::vst3 ? c.vst3 : c.lv2;

        EXPECT_EQ (instance->setBusesLayout (layout), expected);

        if (expected)
        {
            EXPECT_EQ (instance->getMainBusNumInputChannels(), c.in.size());
            // Whatever the layout, a block gives finite stereo output.
            pellix::host::RenderOptions options;
            options.numInputChannels = c.in.size();
            const auto output = PluginHostSession::render (
                *instance, pellix::host::makeSignal ({ "noise", 5.0 }, juce::jmax (1, c.in.size()), 1024, 48000.0), options);
            EXPECT_TRUE (pellix::host::isAllFinite (output));
            EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);
        }
    }
}

TEST_P (HostPlugin, ShowsTheElevenParametersWithTheirIdentifiersNamesAndDefaults)
{
    auto instance = mPlugin.load();
    ASSERT_NE (instance, nullptr);

    const auto parameters = PluginHostSession::getPluginParameters (*instance);
    ASSERT_EQ (parameters.size(), std::size (kExpectedParameters));

    std::set<juce::String> seen;

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = kExpectedParameters[i];
        SCOPED_TRACE (expected.id);

        // VST3 keeps the plug-in's order; JUCE's LV2 host orders parameters its own way.
        const auto found = std::find_if (parameters.begin(), parameters.end(), [&] (auto* p) {
            return isHostVisibleId (GetParam(), PluginHostSession::getParameterId (*p), expected.id);
        });
        ASSERT_NE (found, parameters.end()) << "no parameter shows this identifier";
        const auto* parameter = *found;

        if (GetParam() == BundleFormat::vst3)
        {
            EXPECT_EQ (parameter, parameters[i]) << "host index = table index";
        }

        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_NEAR (parameter->getDefaultValue(), expected.defaultValue, 1.0e-3f);
        EXPECT_NEAR (parameter->getValue(), expected.defaultValue, 1.0e-3f) << "a fresh instance starts at the defaults";
        EXPECT_TRUE (parameter->isAutomatable());
        seen.insert (PluginHostSession::getParameterId (*parameter));

        // The host finds it under its name too.
        EXPECT_EQ (PluginHostSession::findParameter (*instance, expected.name), parameter);
    }

    EXPECT_EQ (seen.size(), parameters.size()) << "identifiers are unique";

    if (GetParam() == BundleFormat::vst3)
    {
        EXPECT_NE (instance->getBypassParameter(), nullptr) << "VST3 hosts get a bypass of their own";
    }
}

TEST_P (HostPlugin, ParametersTakeTheirOwnTextsBack)
{
    auto instance = mPlugin.load();
    ASSERT_NE (instance, nullptr);
    const auto parameters = PluginHostSession::getPluginParameters (*instance);
    ASSERT_FALSE (parameters.empty());

    for (const auto target : { 0.1f, 0.5f, 0.93f })
    {
        for (auto* parameter : parameters)
        {
            const auto key = PluginHostSession::getParameterId (*parameter);
            SCOPED_TRACE (parameter->getName (100) + " at " + juce::String (target));
            const auto text = parameter->getText (target, 100);
            ASSERT_TRUE (text.isNotEmpty());

            juce::String error;
            ASSERT_TRUE (PluginHostSession::setParameterText (*instance, key, text, error)) << error;
            EXPECT_EQ (parameter->getText (parameter->getValue(), 100), text)
                << "the value set from a text shows that text again";
        }
    }

    // Unknown parameters are reported, not guessed.
    juce::String error;
    EXPECT_FALSE (PluginHostSession::setParameterText (*instance, "NoSuchParameter", "1", error));
    EXPECT_TRUE (error.contains ("NoSuchParameter"));
    EXPECT_FALSE (PluginHostSession::setParameterValue (*instance, parameters.front()->getName (100), 1.5f, error));
}

TEST_P (HostPlugin, StateRestoresIntoASecondInstance)
{
    auto first = mPlugin.load();
    ASSERT_NE (first, nullptr);
    const auto parameters = PluginHostSession::getPluginParameters (*first);

    // Move every parameter away from its default.
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        juce::String error;
        const auto value = std::fmod (0.13f + 0.29f * (float) i, 1.0f);
        ASSERT_TRUE (PluginHostSession::setParameterValue (*first, PluginHostSession::getParameterId (*parameters[i]),
                                                           value, error)) << error;
    }

    // A short render lets the changes reach the plug-in itself, as in a running host.
    pellix::host::RenderOptions options;
    options.sampleRate = 48000.0;
    PluginHostSession::render (*first, pellix::host::makeSignal ({ "noise", 3.0 }, 2, 2048, 48000.0), options);

    const auto state = PluginHostSession::saveState (*first);
    EXPECT_GT (state.getSize(), 0u);

    auto second = mPlugin.load();
    ASSERT_NE (second, nullptr);
    PluginHostSession::restoreState (*second, state);
    // LV2 hosts learn the restored values from the plug-in's next run.
    PluginHostSession::render (*second, pellix::host::makeSignal ({ "silence", 1.0 }, 2, 512, 48000.0), options);

    const auto before = PluginHostSession::listParameters (*first);
    const auto after = PluginHostSession::listParameters (*second);
    ASSERT_EQ (after.size(), before.size());

    for (size_t i = 0; i < before.size(); ++i)
    {
        SCOPED_TRACE (before[i].name);
        EXPECT_NEAR (after[i].value, before[i].value, 1.0e-4f);
        EXPECT_EQ (after[i].text, before[i].text);
    }

    // A state from nowhere leaves the instance working.
    const juce::MemoryBlock garbage ("not a state at all", 18);
    PluginHostSession::restoreState (*second, garbage);
    const auto output = PluginHostSession::render (*second, pellix::host::makeSignal ({ "noise", 4.0 }, 2, 2048, 48000.0), options);
    EXPECT_TRUE (pellix::host::isAllFinite (output));
}

INSTANTIATE_TEST_SUITE_P (Formats, HostPlugin, ::testing::Values (BundleFormat::vst3, BundleFormat::lv2), printFormat);
