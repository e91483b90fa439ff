// Hostile sub-preset files against a running processor: what cannot be read is refused before
// any fade, with nothing posted or counted and the node untouched; what can be read is applied
// with every value checked, so nothing unusable reaches the node or its parameters.

#include "SubPresetTestFixture.h"

#include "audio/dsp/ZRTPellixNode.h"
#include "parameters/ZRTModulationManager.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "parameters/ZRTParameters.h"

#include <cmath>
#include <functional>
#include <string>

using namespace pellix::test;

namespace
{
// The values set on the node and its parameters before every load. Refused files, and fields a
// file leaves out or holds as unusable, must still read as these afterwards.
struct Baseline
{
    // 3 differs from the 1, 2 and 5 the accepted cases expect, so any change to the voice count
    // shows.
    static constexpr int voiceCount = 3;
    static constexpr int limiterMode = 1;
    static constexpr float dryWet = 0.4f;
    static constexpr float feedback = 0.5f;
    static constexpr float modAmount = 0.5f;
};

// Builds a valid root and one valid property element, then `depth` empty nested elements. Each
// level adds "<a>" and "</a>", which is 7 characters, so 200000 levels come to about 1.4 million
// characters of nesting.
std::string deeplyNestedSubPreset (int depth)
{
    std::string text = "<ZRTPellixNode><Node_Properties VoiceCountOption=\"1\"/>";

    for (int i = 0; i < depth; ++i)
        text += "<a>";

    for (int i = 0; i < depth; ++i)
        text += "</a>";

    return text + "</ZRTPellixNode>";
}

// Builds a DTD in which each entity e1 to e11 is ten references to the one before it. Fully
// expanded, e11 would be 10^11 copies of e0's text.
std::string entityBomb()
{
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE ZRTPellixNode [\n<!ENTITY e0 \"lol\">\n";

    // The first pass writes each declaration with a ten-blank placeholder body. The second pass
    // swaps each placeholder for the real body.
    for (int i = 1; i < 12; ++i)
        text += "<!ENTITY e" + std::to_string (i) + " \"" + std::string (10, ' ') + "\">\n";

    for (int i = 1; i < 12; ++i)
    {
        std::string body;

        for (int j = 0; j < 10; ++j)
            body += "&e" + std::to_string (i - 1) + ";";

        const auto placeholder = "<!ENTITY e" + std::to_string (i) + " \"" + std::string (10, ' ') + "\">";
        // Each placeholder holds its own number followed by a space, so finding "e1" cannot match
        // the declaration of "e11".
        text.replace (text.find (placeholder), placeholder.size(), "<!ENTITY e" + std::to_string (i) + " \"" + body + "\">");
    }

    // The root uses e11 inside an attribute, so a reader that expands entities would have to build
    // the whole expansion to read the name.
    return text + "]>\n<ZRTPellixNode><Node_Properties SubPresetName=\"&e11;\"/></ZRTPellixNode>";
}

// Declared ahead so that a case's check can take the fixture by reference before the fixture is
// defined.
class BadSubPreset;

// A case's content is written to its file byte for byte. `refused` picks which set of expectations
// the test applies, and `check` runs only for accepted cases, which is why refused cases leave it
// empty.
struct BadInputCase
{
    const char* name;
    std::string content;
    bool refused;
    std::function<void (BadSubPreset&)> check;
};

// Lets gtest print a case by its name rather than by its bytes.
std::ostream& operator<< (std::ostream& stream, const BadInputCase& c) { return stream << c.name; }

class BadSubPreset : public SubPresetFixture,
                     public ::testing::WithParamInterface<BadInputCase>
{
public:
    ZRTParameter& parameter (int index) { return *processor->getParameterManagerInterface()->getParameterForID (index); }
    // A reference dynamic_cast throws std::bad_cast if the fixture's node is of another type.
    ZRTPellixNode& chorus() { return dynamic_cast<ZRTPellixNode&> (node()); }
    // Reads the same ModDepth amount that setUpBaseline writes; the cases expect the file's
    // ModDepthModAmount1 to reach it.
    float modAmount() { return processor->getModulationManager()->getModulationAmount (ZRTParameters::ModDepth, 1); }
    int intProperty (const char* name) { return static_cast<int> (nodeState()[name]); }

    // FilterBypass starts false and SmoothModeActive starts true. A case that sets "true" or
    // "maybe" can then show whether the value was taken.
    void setUpBaseline()
    {
        using namespace ZRTPellixNodeInfo;
        nodeState().setProperty (VoiceCountOptionPropertyIdentifier, Baseline::voiceCount, nullptr);
        nodeState().setProperty (OutputLimiterModePropertyIdentifier, Baseline::limiterMode, nullptr);
        nodeState().setProperty (FilterBypassPropertyIdentifier, false, nullptr);
        nodeState().setProperty (SmoothModeActivePropertyIdentifier, true, nullptr);
        processor->getModulationManager()->setModulationAmount (ZRTParameters::ModDepth, 1, Baseline::modAmount);
        setMapped (ZRTParameters::DryWet, Baseline::dryWet);
        setMapped (ZRTParameters::Feedback, Baseline::feedback);
    }

    // Converts a mapped value to the 0 to 1 range through the active mapping, because
    // setValueNotifyingHost takes normalised values.
    void setMapped (int index, float mapped)
    {
        auto& target = parameter (index);
        target.setValueNotifyingHost (static_cast<float> (target.getActiveMapping().toNormalised (mapped)));
    }
};

// A shared check for the three node-side values that the cases below expect untouched.
void expectBaselineProperties (BadSubPreset& t)
{
    EXPECT_EQ (t.intProperty ("VoiceCountOption"), Baseline::voiceCount);
    EXPECT_EQ (t.intProperty ("OutputLimiterMode"), Baseline::limiterMode);
    EXPECT_FLOAT_EQ (t.modAmount(), Baseline::modAmount);
}

// The first nine cases must be refused outright; the rest are read, with every value checked.
const BadInputCase cases[] {
    { "EmptyFile", "", true, {} },
    { "PlainText", "just some words, no markup", true, {} },
    { "BinaryGarbage", std::string ("\0\xff\xfe\x01<\x80garbage", 13), true, {} },
    { "TruncatedXml", "<ZRTPellixNode><Node_Properties VoiceCountOption=\"5\"", true, {} },
    { "ForeignXml", "<html><body><p>hello</p></body></html>", true, {} },
    { "RootOnly", "<ZRTPellixNode/>", true, {} },
    { "MetaOnly", "<ZRTPellixNode><Meta VERSION=\"9.0.0\"/></ZRTPellixNode>", true, {} },
    // The XML reader recurses per level: a deep document must be refused, not overflow the stack.
    { "DeeplyNested", deeplyNestedSubPreset (200000), true, {} },
    { "EntityExpansion", entityBomb(), true, {} },

    { "NoNodePropertiesKeepsTheNodeState",
      "<ZRTPellixNode><Meta/><Parameters><DryWet mapped_value=\"0.75\"/></Parameters></ZRTPellixNode>", false,
      [] (BadSubPreset& t)
      {
          // With no Node_Properties the node keeps its baseline, yet the file's Parameters still
          // apply, so DryWet becomes 0.75.
          expectBaselineProperties (t);
          EXPECT_FALSE (static_cast<bool> (t.nodeState()["FilterBypass"]));
          EXPECT_NEAR (t.parameter (ZRTParameters::DryWet).getMappedValue(), 0.75f, 1.0e-5f);
      } },

    { "NoParametersKeepsTheParameters",
      "<ZRTPellixNode><Node_Properties VoiceCountOption=\"2\"/></ZRTPellixNode>", false,
      [] (BadSubPreset& t)
      {
          EXPECT_EQ (t.intProperty ("VoiceCountOption"), 2);
          EXPECT_NEAR (t.parameter (ZRTParameters::DryWet).getMappedValue(), Baseline::dryWet, 1.0e-5f);
      } },

    { "NotANumber",
      "<ZRTPellixNode><Node_Properties VoiceCountOption=\"nan\" OutputLimiterMode=\"NaN\" FilterBypass=\"nan\""
      " ModRateCurrentMapping=\"nan\" ModDepthModAmount1=\"nan\"/>"
      "<Parameters><DryWet mapped_value=\"nan\"/><Feedback mapped_value=\"-nan\"/></Parameters></ZRTPellixNode>",
      false,
      [] (BadSubPreset& t)
      {
          // A NaN in a numeric property leaves the baseline value in place; the mod amount only
          // has to end up finite.
          EXPECT_EQ (t.intProperty ("VoiceCountOption"), Baseline::voiceCount);
          EXPECT_EQ (t.intProperty ("OutputLimiterMode"), Baseline::limiterMode);
          EXPECT_FALSE (static_cast<bool> (t.nodeState()["FilterBypass"]));
          EXPECT_TRUE (std::isfinite (t.modAmount()));
      } },

    { "Infinities",
      "<ZRTPellixNode><Node_Properties VoiceCountOption=\"inf\" OutputLimiterMode=\"-inf\" ModDepthModAmount1=\"1e999\"/>"
      "<Parameters><DryWet mapped_value=\"inf\"/><Feedback mapped_value=\"-1e999\"/></Parameters></ZRTPellixNode>",
      false,
      [] (BadSubPreset& t)
      {
          // An infinite number is clamped to the end of its range: voice count inf gives 5 and
          // -inf gives 0, DryWet inf gives 1 and Feedback -1e999 gives 0. An infinite mod amount,
          // unlike the 3.5 in OutOfRange, keeps the baseline 0.5.
          EXPECT_EQ (t.intProperty ("VoiceCountOption"), 5);
          EXPECT_EQ (t.intProperty ("OutputLimiterMode"), 0);
          EXPECT_FLOAT_EQ (t.modAmount(), Baseline::modAmount);
          EXPECT_FLOAT_EQ (t.parameter (ZRTParameters::DryWet).getMappedValue(), 1.0f);
          EXPECT_FLOAT_EQ (t.parameter (ZRTParameters::Feedback).getMappedValue(), 0.0f);
      } },

    { "OutOfRange",
      "<ZRTPellixNode><Node_Properties VoiceCountOption=\"99\" OutputLimiterMode=\"-4\" ModRateCurrentMapping=\"7\""
      " ModDepthModAmount1=\"3.5\"/>"
      "<Parameters><DryWet mapped_value=\"5\"/><Feedback mapped_value=\"-3\"/></Parameters></ZRTPellixNode>",
      false,
      [] (BadSubPreset& t)
      {
          // Finite values outside a range are clamped: 99 gives 5, -4 gives 0, mapping 7 gives 1,
          // 3.5 gives 1.0, 5 gives 1 and -3 gives 0. The ModRate parameter's active mapping
          // follows the clamped property to 1.
          EXPECT_EQ (t.intProperty ("VoiceCountOption"), 5);
          EXPECT_EQ (t.intProperty ("OutputLimiterMode"), 0);
          EXPECT_EQ (t.intProperty ("ModRateCurrentMapping"), 1);
          EXPECT_EQ (t.parameter (ZRTParameters::ModRate).getActiveMappingIndex(), 1);
          EXPECT_FLOAT_EQ (t.modAmount(), 1.0f);
          EXPECT_FLOAT_EQ (t.parameter (ZRTParameters::DryWet).getMappedValue(), 1.0f);
          EXPECT_FLOAT_EQ (t.parameter (ZRTParameters::Feedback).getMappedValue(), 0.0f);
      } },

    { "UnknownEnumValuesAndWrongTypes",
      "<ZRTPellixNode><Node_Properties VoiceCountOption=\"lots\" SmoothModeActive=\"maybe\" OutputLimiterMode=\"1.6\""
      " CrossoverModeActive=\"false\" FilterBypass=\"true\"/>"
      "<Parameters><DryWet mapped_value=\"loud\"/><Bogus mapped_value=\"1\"/></Parameters></ZRTPellixNode>",
      false,
      [] (BadSubPreset& t)
      {
          // Text that is not a number keeps the baseline ("lots" keeps 3, "maybe" keeps true).
          // "1.6" becomes 2, so it is rounded, not truncated, and the unknown parameter Bogus does
          // not cause the file to be refused.
          EXPECT_EQ (t.intProperty ("VoiceCountOption"), Baseline::voiceCount);
          EXPECT_TRUE (static_cast<bool> (t.nodeState()["SmoothModeActive"]));
          EXPECT_EQ (t.intProperty ("OutputLimiterMode"), 2);
          EXPECT_FALSE (static_cast<bool> (t.nodeState()["CrossoverModeActive"]));
          EXPECT_TRUE (static_cast<bool> (t.nodeState()["FilterBypass"]));
      } },

    { "NameThatReadsAsNotANumber",
      "<ZRTPellixNode><Node_Properties SubPresetName=\"NaN\" VoiceCountOption=\"2\"/></ZRTPellixNode>", false,
      [] (BadSubPreset& t)
      {
          // A name is kept as text even when it reads like a number.
          EXPECT_EQ (t.nodeState()["SubPresetName"].toString().toStdString(), "NaN");
          EXPECT_EQ (t.intProperty ("VoiceCountOption"), 2);
      } },

    { "NameThatReadsAsInfinity",
      "<ZRTPellixNode><Node_Properties SubPresetName=\"-Inf\"/></ZRTPellixNode>", false,
      [] (BadSubPreset& t) { EXPECT_EQ (t.nodeState()["SubPresetName"].toString().toStdString(), "-Inf"); } },

    { "ForeignRootAndExtraChildren",
      "<Something><Unknown a=\"1\"/><Node_Properties VoiceCountOption=\"1\"><Child x=\"2\"/></Node_Properties></Something>",
      false,
      [] (BadSubPreset& t) { EXPECT_EQ (t.intProperty ("VoiceCountOption"), 1); } },
};
} // namespace

TEST_P (BadSubPreset, IsRefusedOrAppliedWithUsableValuesOnly)
{
    const auto& c = GetParam();
    setUpBaseline();

    // Snapshots the node tree and every normalised parameter value, so a refused load can be
    // checked to have changed nothing at all.
    const auto before = nodeState().createCopy();
    juce::Array<float> parametersBefore;

    for (int i = 0; i < ZRTParameters::NumParameters; ++i)
        parametersBefore.add (parameter (i).getValue());

    // The folder may not exist yet. replaceWithData writes the raw bytes, so the NUL inside
    // BinaryGarbage, built with an explicit length of 13, reaches the file.
    auto file = groupFolder().getChildFile ("User").getChildFile (juce::String (c.name) + ".xml");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (c.content.data(), c.content.size()));

    load (file);

    // The fade-out is always followed by a fade-in, and the node always runs again.
    EXPECT_EQ (counting.fadeOuts.load(), counting.fadeIns.load());
    // Equal counts hold in both branches: 0 and 0 when refused, 1 and 1 when accepted.
    EXPECT_FALSE (node().isSuspended());

    if (c.refused)
    {
        // Refused means refused before any fade: no fade-out, no finished group, no
        // SubPresetLoaded event, an equivalent tree, and each parameter exactly equal to its
        // snapshot.
        EXPECT_EQ (counting.fadeOuts.load(), 0);
        EXPECT_TRUE (finished.groups.isEmpty());
        EXPECT_EQ (counting.analytics.count (ZRTEventType::SubPresetLoaded), 0);
        EXPECT_TRUE (nodeState().isEquivalentTo (before));

        for (int i = 0; i < ZRTParameters::NumParameters; ++i)
            EXPECT_EQ (parameter (i).getValue(), parametersBefore[i]) << i;
    }
    else
    {
        // Accepted means exactly one fade, one finished group and one event, followed by the
        // case's own check.
        EXPECT_EQ (counting.fadeOuts.load(), 1);
        EXPECT_EQ (finished.groups.size(), 1);
        EXPECT_EQ (counting.analytics.count (ZRTEventType::SubPresetLoaded), 1);
        c.check (*this);
    }

    // Whatever the file held, the audio thread's view stays within what the engine can take.
    const auto& live = chorus().getLiveProperties();
    // juce::isPositiveAndNotGreaterThan allows 0 up to the bound, so the voice count must lie in 0
    // to 5 and the limiter mode in 0 to 2.
    EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (live.voiceCountOption.load(), 5));
    EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (live.outputLimiterMode.load(), 2));

    for (int i = 0; i < ZRTParameters::NumParameters; ++i)
    {
        const auto value = parameter (i).getValue();
        // Checked for every parameter, not just the ones the file named, because a bad value can
        // reach others through mappings.
        EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << i << ": " << value;
        EXPECT_TRUE (std::isfinite (parameter (i).getMappedValue())) << i;
    }

    const auto mapping = parameter (ZRTParameters::ModRate).getActiveMappingIndex();
    // ModRate has two mappings, so any other index would mean an out-of-range mode was taken.
    EXPECT_TRUE (mapping == 0 || mapping == 1) << mapping;
}

// Each instance is named after its case's name. gtest accepts only letters, digits and underscores
// in these names, which every case name here keeps to.
INSTANTIATE_TEST_SUITE_P (Files, BadSubPreset, ::testing::ValuesIn (cases),
                          [] (const ::testing::TestParamInfo<BadInputCase>& info) { return std::string (info.param.name); });
