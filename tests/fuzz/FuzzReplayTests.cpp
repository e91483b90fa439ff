// The fuzzer's readers in the ordinary test builds: the seed corpus and a table of hostile
// inputs for each reader, run against one processor. Any finding aborts the run.

#include "PellixFuzzInputs.h"

#include "support/TestSupportFolder.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <string>
#include <vector>

using pellix::fuzz::Reader;

namespace
{
// Lays out an input as runInput reads it: byte 0 picks the reader (taken modulo numReaders, so 0
// to 3 map straight through) and the rest is the payload. For example, presetFile with "ab" gives
// {1, 'a', 'b'}.
std::vector<std::uint8_t> withReader (Reader reader, const std::string& payload)
{
    std::vector<std::uint8_t> input (payload.size() + 1);
    input[0] = static_cast<std::uint8_t> (reader);
    std::copy (payload.begin(), payload.end(), input.begin() + 1);
    return input;
}

// Wraps text in a state block: a four-byte header, then `lengthField` stored least significant
// byte first, then the text and one NUL. The field is not checked against the text, so the caller
// can claim more bytes than follow; 0x7fffffff becomes ff ff ff 7f.
std::string stateEnvelope (const std::string& text, std::uint32_t lengthField)
{
    std::string block ("\x56\x43\x32\x21", 4);
    for (int i = 0; i < 4; ++i)
        block.push_back (static_cast<char> ((lengthField >> (8 * i)) & 0xff));
    return block + text + std::string (1, '\0');
}

class FuzzReplay : public ::testing::Test
{
protected:
    // prepare makes the processor only when none exists, so the reset in TearDown gives each test
    // a fresh instance.
    void SetUp() override { pellix::fuzz::prepare(); }
    void TearDown() override { pellix::fuzz::shutDown(); }

    void run (const std::vector<std::uint8_t>& input) { pellix::fuzz::runInput (input.data(), input.size()); }

    // A member, so it is constructed before SetUp makes the processor and destroyed only after
    // TearDown has freed it.
    pellix::test::TemporarySupportFolder mFolder;
};
} // namespace

TEST_F (FuzzReplay, TheSeedCorpusRunsClean)
{
    const juce::File corpus (PELLIX_FUZZ_CORPUS_DIR);
    const auto seeds = corpus.findChildFiles (juce::File::findFiles, false);
    // Requiring at least five seeds keeps a missing or empty corpus folder from passing with
    // nothing run.
    ASSERT_GE (seeds.size(), 5);

    // findChildFiles was asked not to recurse, so only files directly in the corpus folder are
    // replayed.
    for (const auto& seed : seeds)
    {
        SCOPED_TRACE (seed.getFileName());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (seed.loadFileAsData (bytes));
        // There are no expectations here: runInput aborts the whole run on any failed check.
        pellix::fuzz::runInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    }
}

TEST_F (FuzzReplay, HostileInputsForEveryReaderRunClean)
{
    // 50000 opening tags that are never closed, to test nesting depth.
    const std::string deep = [] {
        std::string text ("<Pellix><App_State>");
        for (int i = 0; i < 50000; ++i)
            text += "<x>";
        return text;
    }();
    // Each entity repeats the one before it ten times. Expanded, `d` would be 16 × 10 × 10 × 10 =
    // 16000 characters in one attribute.
    const std::string laughs = "<!DOCTYPE p [<!ENTITY a \"aaaaaaaaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                               "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                               "<Pellix><Meta UUID=\"&d;\"/><App_State/></Pellix>";
    // An entity that refers to itself, so expanding it can never finish.
    const std::string selfReference = "<!DOCTYPE p [<!ENTITY a \"&a;\">]><Pellix><Meta UUID=\"&a;\"/><App_State/></Pellix>";
    // Invalid UTF-8 sequences inside the text, inside an attribute and cut off at the end.
    const std::string badUtf8 ("<Pellix>\xf0\x28\x8c\x28<App_State><Parameters><ZRTPellixNode_Main_Width mapped_value=\"\xc3\"/>"
                               "</Parameters></App_State></Pellix>\xe2\x82");
    // Non-finite, overflowing, negative and non-boolean values in parameters, node and global
    // properties, a connection and session info.
    const std::string nanState = "<Pellix><Meta VERSION=\"1.3.0\"/><App_State><Parameters>"
                                 "<ZRTPellixNode_Main_Width mapped_value=\"nan\"/><ZRTPellixNode_Main_Feedback mapped_value=\"-inf\"/>"
                                 "<ZRTPellixNode_Main_HPFreq mapped_value=\"1e308\"/></Parameters>"
                                 "<Node_Properties><ZRTPellixNode_Main VoiceCountOption=\"-2147483648\" OutputLimiterMode=\"nan\""
                                 " ModRateCurrentMapping=\"99999999999999\" SmoothModeActive=\"perhaps\"/></Node_Properties>"
                                 "<Global_Properties OversamplingFactor=\"1e400\" InternalBlockSize=\"-99\"/>"
                                 "<Connections><Connection SourceNode=\"AudioInputNode\" SourceChannel=\"99999999999\""
                                 " DestinationNode=\"ZRTPellixNode_Main\" DestinationChannel=\"AudioIn0\"/></Connections>"
                                 "</App_State><SessionInfo GLOBAL_BPM_SCALAR=\"-0\" LOCKED_PROPS_3=\"x\"/></Pellix>";

    // Sub-preset records with absolute, climbing, home-relative, empty and missing paths, followed
    // by 5000 well-formed records.
    const std::string hostileRecord = [] {
        std::string text ("<Pellix><App_State/><SessionInfo><LOADED_SUB_PRESETS>"
                          "<LOADED_SUB_PRESET GROUP=\"Pellix\" PATH=\"/etc/passwd\" STORED_NAME=\"x\"/>"
                          "<LOADED_SUB_PRESET GROUP=\"..\" PATH=\"../../../../etc/passwd\"/>"
                          "<LOADED_SUB_PRESET GROUP=\"Pellix\" PATH=\"~/x\" STORED_NAME=\"\"/><LOADED_SUB_PRESET/>");
        for (int i = 0; i < 5000; ++i)
            text += "<LOADED_SUB_PRESET GROUP=\"g" + std::to_string (i) + "\" PATH=\"User/a.xml\" STORED_NAME=\"a\"/>";
        return text + "</LOADED_SUB_PRESETS></SessionInfo></Pellix>";
    }();

    const std::vector<std::vector<std::uint8_t>> inputs = {
        {},
        { 0 },
        withReader (Reader::stateChunk, "\x56\x43\x32"),
        withReader (Reader::stateChunk, stateEnvelope ("", 0)),
        withReader (Reader::stateChunk, stateEnvelope ("<Pellix/>", 0xffffffffu)),
        withReader (Reader::stateChunk, stateEnvelope ("<Pellix/>", 0x7fffffffu)),
        withReader (Reader::stateChunk, stateEnvelope (deep, static_cast<std::uint32_t> (deep.size()))),
        withReader (Reader::stateChunk, stateEnvelope (laughs, static_cast<std::uint32_t> (laughs.size()))),
        withReader (Reader::stateChunk, stateEnvelope (selfReference, static_cast<std::uint32_t> (selfReference.size()))),
        withReader (Reader::stateChunk, stateEnvelope (badUtf8, static_cast<std::uint32_t> (badUtf8.size()))),
        withReader (Reader::stateChunk, stateEnvelope (nanState, static_cast<std::uint32_t> (nanState.size()))),
        withReader (Reader::stateChunk, stateEnvelope (hostileRecord, static_cast<std::uint32_t> (hostileRecord.size()))),
        withReader (Reader::presetFile, ""),
        withReader (Reader::presetFile, deep),
        withReader (Reader::presetFile, laughs),
        withReader (Reader::presetFile, badUtf8),
        withReader (Reader::presetFile, nanState),
        withReader (Reader::presetFile, "<Pellix><Meta VERSION=\"9.0.0\"/><App_State/></Pellix>"),
        withReader (Reader::presetFile, "<html><body/></html>"),
        withReader (Reader::packMetadata, ""),
        withReader (Reader::packMetadata, std::string (10000, '[')),
        withReader (Reader::packMetadata, "{\"type\": \"\\ud800\"}"),
        withReader (Reader::packMetadata, "{\"type\": 1e999}"),
        withReader (Reader::favourites, std::string (10000, ';')),
        withReader (Reader::favourites, "relative;/absolute;~/home;\xff"),
    };

    for (size_t i = 0; i < inputs.size(); ++i)
    {
        SCOPED_TRACE (i);
        // Each entry runs against the same processor, so state left by an earlier input is carried
        // into the next one.
        run (inputs[i]);
    }
}
