// The processor state the host keeps in its session: the block's layout, a complete round trip
// into a second instance that saves byte for byte the same, the preset record's restore rules,
// a table of hostile blocks (each refused or read safely while the instance keeps playing), and
// restores from other threads while audio runs.

#include "PresetTestRig.h"

#include "shell/ProcessorTestHost.h"
#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace pellix::test;
using namespace pellix::test::presets;
using namespace ZRTParameters;

namespace
{
// Reads a block through the framework's binary-XML reader, the same format the product is expected
// to write. Returns null for anything that reader refuses.
std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
}

// Wraps XML with the framework's writer, so a hand-edited document is framed exactly as a saved
// state would be.
juce::MemoryBlock blockOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

// Appends one byte per value, the first byte of the int in memory. The tables only pass values up
// to 0xff.
juce::MemoryBlock rawBlock (std::initializer_list<int> bytes)
{
    juce::MemoryBlock block;
    for (auto byte : bytes)
        block.append (&byte, 1);
    return block;
}

/** The envelope around arbitrary text, with a length field of the caller's choosing. */
juce::MemoryBlock envelope (const juce::String& text, juce::int64 lengthField)
{
    juce::MemoryOutputStream out;
    out.writeInt (static_cast<int> (ZRTProcessorStateChunk::MAGIC));
    // The length is written as given, after a cast to int, so 0x80000000 arrives with its sign bit
    // set. A field that disagrees with the text tests whether the reader trusts it.
    out.writeInt (static_cast<int> (lengthField));
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    // The trailing zero matches the framework's own blocks, which end in a zero after the text.
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** Everything a restore may change, as text. */
juce::String snapshotOf (PellixAudioProcessor& processor)
{
    auto& record = currentPresetOf (processor);
    // The '|' separators keep text moved between neighbouring record fields from producing the
    // same snapshot. Any change a restore makes to the preset, the session tree or the record
    // therefore changes the string.
    return makePresetFrom (processor).toXmlString() + processor.getSessionInfo()->getTree().toXmlString() + record.path + "|"
           + record.name + "|" + record.uid + "|" + record.pack + "|" + record.version;
}

/** Moves every parameter, node property, lock, session key, processing setting and the preset
    record away from their defaults. */
void changeEverything (PellixAudioProcessor& processor)
{
    // Gives parameter index i the value (0.13 + 0.29·i) mod 1, so neighbours differ. Indices 0, 1
    // and 2 get 0.13, 0.42 and 0.71.
    for (int index = 0; index < NumParameters; ++index)
        parameterOf (processor, index).setValueNotifyingHost (std::fmod (0.13f + 0.29f * static_cast<float> (index), 1.0f));

    auto& node = effectNodeOf (processor);
    using namespace ZRTPellixNodeInfo;
    // Node properties go straight into the node's state tree with a null undo manager, so the
    // changes are not undo steps.
    node.mNodeState.setProperty (VoiceCountOptionPropertyIdentifier, 4, nullptr);
    node.mNodeState.setProperty (SmoothModeActivePropertyIdentifier, false, nullptr);
    node.mNodeState.setProperty (FilterBypassPropertyIdentifier, false, nullptr);
    node.mNodeState.setProperty (CrossoverModeActivePropertyIdentifier, false, nullptr);
    node.mNodeState.setProperty (ModBypassPropertyIdentifier, true, nullptr);
    node.mNodeState.setProperty (InputSendModePropertyIdentifier, true, nullptr);
    node.mNodeState.setProperty (OutputLimiterModePropertyIdentifier, 2, nullptr);
    node.mNodeState.setProperty (ModRateCurrentMappingPropertyIdentifier, 1, nullptr);
    node.mNodeState.setProperty ("SubPresetName", "Shimmer", nullptr);

    auto* session = processor.getSessionInfo();
    // Two parameter locks and one node-property lock make the session's lock lists non-empty, so a
    // round trip must carry them.
    session->setParameterLocked (StringID[Width], true);
    session->setParameterLocked (StringID[LPFreq], true);
    session->setPropertyLocked (3, VoiceCountOptionPropertyIdentifier, true);
    session->getTree().setProperty (ZRTSessionInfoDefines::GlobalBPMScalar, 2.0, nullptr);
    session->getTree().setProperty (BROWSER_SORT_TYPE_PROP, 1, nullptr);
    session->clearNewSessionFlag();

    // The block-size index set here is inside the 0–5 range the hostile-block test requires after
    // every restore.
    processor.getProcessorSettings()->setOversamplingStages (1);
    processor.getProcessorSettings()->setInternalBlockSizeIndex (3);

    // The record is assigned field by field. Its version is left alone, and the round trip later
    // expects "1.3.0" from the restore.
    auto& record = currentPresetOf (processor);
    record.path = "/presets/Factory/Shimmer Wide.xml";
    record.name = "Shimmer Wide";
    record.uid = "8c2f-41aa";
    record.pack = "Factory";
}

/** Changes everything and restores the instance's own state once: from then on its state is
    what every instance restored from it holds (applying connections records each node's bypass
    state). Returns that state. */
juce::MemoryBlock changeEverythingAndSettle (PellixAudioProcessor& processor)
{
    changeEverything (processor);
    // A state saved before this restore would not be reproduced by a restored instance, and the
    // byte-for-byte comparisons would fail.
    restore (processor, stateOf (processor));
    return stateOf (processor);
}

bool playsAudibly (PellixAudioProcessor& processor)
{
    constexpr double sampleRate = 48000.0;
    // Renders 24000 samples of a 440 Hz sine, half a second at 48 kHz, in 512-sample blocks. Only
    // the last 4096 samples are measured, so a fade after a restore has finished by then.
    const auto input = makeSine (2, 24000, 440.0, sampleRate, 0.5f);
    const auto output = renderInBlocks (processor, input, 512);
    juce::AudioBuffer<float> tail (2, 4096);
    tail.copyFrom (0, 0, output, 0, output.getNumSamples() - 4096, 4096);
    tail.copyFrom (1, 0, output, 1, output.getNumSamples() - 4096, 4096);
    // Needs finite samples in the whole output, audible level on channel 0 of the tail, and an
    // instance that is not suspended.
    return allFinite (output) && rmsOf (tail, 0) > 1.0e-3f && ! processor.isSuspended();
}

void prepare (PellixAudioProcessor& processor)
{
    // Sets the rate and block size before prepareToPlay, matching the 48 kHz and 512-sample
    // renders used here.
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
}
} // namespace

// The layout is 4 magic bytes, a 4-byte little-endian length, the text, and a zero byte. The
// length is therefore the block size minus 9; a 1009-byte block would carry 1000.
TEST (StateChunk, AFreshStateIsTheFrameworksBinaryXmlWithEveryPart)
{
    ProcessorInFolder instance;
    const auto block = stateOf (*instance.processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), static_cast<juce::uint32> (block.getSize() - 9));
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // Reads exactly the length field's bytes after the header, leaving out the trailing zero.
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), static_cast<int> (block.getSize() - 9));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Pellix>")) << text;
    EXPECT_FALSE (text.containsChar ('\n')) << "one line";

    const auto xml = xmlOf (block);
    ASSERT_NE (xml, nullptr);
    // Re-encoding the parsed XML must reproduce the block. This shows the product uses the
    // framework's writer with no extra formatting.
    EXPECT_EQ (blockOf (*xml), block) << "the framework writes the same bytes";

    juce::StringArray children;
    for (auto* child : xml->getChildIterator())
        children.add (child->getTagName());
    // Child order is asserted, not only presence.
    EXPECT_EQ (children, juce::StringArray ({ "Meta", "App_State", "SessionInfo", "session_preset_meta" }));

    const auto* meta = xml->getChildByName ("Meta");
    // Attributes are checked by position, so their order in the saved XML is part of the format.
    EXPECT_EQ (meta->getAttributeName (0), "UUID");
    EXPECT_EQ (meta->getAttributeValue (0), "NA");
    EXPECT_EQ (meta->getAttributeName (1), "PRODUCT_ID");
    EXPECT_EQ (meta->getAttributeValue (1), "pellix");
    EXPECT_EQ (meta->getAttributeName (2), "VERSION");
    EXPECT_EQ (meta->getAttributeValue (2), "1.3.0");

    juce::StringArray sections;
    for (auto* child : xml->getChildByName ("App_State")->getChildIterator())
        sections.add (child->getTagName());
    EXPECT_EQ (sections, juce::StringArray ({ "Parameters", "Node_Properties", "Connections", "Processor_Group_States",
                                              "Processor_Group_Bank_States", "Global_Properties" }));
    EXPECT_EQ (xml->getChildByName ("App_State")->getChildByName ("Processor_Group_States")->getNumChildElements(), 0);
    EXPECT_EQ (xml->getChildByName ("App_State")->getChildByName ("Processor_Group_Bank_States")->getNumAttributes(), 0);

    const auto* presetMeta = xml->getChildByName ("session_preset_meta");
    // A fresh instance saves the record's defaults: an empty path and pack, the name "Default",
    // and the uid "NA".
    EXPECT_EQ (presetMeta->getNumAttributes(), 4);
    EXPECT_EQ (presetMeta->getAttributeName (0), "preset_file_path");
    EXPECT_EQ (presetMeta->getAttributeValue (0), "");
    EXPECT_EQ (presetMeta->getAttributeName (1), "preset_file_name");
    EXPECT_EQ (presetMeta->getAttributeValue (1), "Default");
    EXPECT_EQ (presetMeta->getAttributeName (2), "preset_file_pack");
    EXPECT_EQ (presetMeta->getAttributeValue (2), "");
    EXPECT_EQ (presetMeta->getAttributeName (3), "preset_file_uid");
    EXPECT_EQ (presetMeta->getAttributeValue (3), "NA");

    // A save never adopts the live settings tree into the saved one.
    EXPECT_FALSE (instance.processor->getProcessorSettings()->getSettingsTree().getParent().isValid());
}

TEST (StateChunk, EverythingComesBackInASecondInstanceWhichSavesTheSameBytes)
{
    TemporarySupportFolder folder;
    PellixAudioProcessor first;
    // The source is settled first, so its saved bytes are a fixed point a second instance can
    // reproduce exactly.
    const auto saved = changeEverythingAndSettle (first);

    PellixAudioProcessor second;
    restore (second, saved);

    for (int index = 0; index < NumParameters; ++index)
    {
        SCOPED_TRACE (StringID[index]);
        EXPECT_EQ (parameterOf (second, index).getValue(), parameterOf (first, index).getValue());
        // The mapping index is compared as well as the value, so a restore must bring back which
        // mapping each parameter uses.
        EXPECT_EQ (parameterOf (second, index).getActiveMappingIndex(), parameterOf (first, index).getActiveMappingIndex());
    }

    EXPECT_TRUE (effectNodeOf (second).mNodeState.isEquivalentTo (effectNodeOf (first).mNodeState))
        << effectNodeOf (second).mNodeState.toXmlString() << effectNodeOf (first).mNodeState.toXmlString();
    EXPECT_TRUE (second.getSessionInfo()->getTree().isEquivalentTo (first.getSessionInfo()->getTree()));
    EXPECT_EQ (second.getSessionInfo()->getSessionID(), first.getSessionInfo()->getSessionID());
    EXPECT_TRUE (second.getSessionInfo()->isParameterLocked (StringID[Width]));
    EXPECT_TRUE (second.getSessionInfo()->isPropertyLocked (3, ZRTPellixNodeInfo::VoiceCountOptionPropertyIdentifier));
    EXPECT_FLOAT_EQ (second.getSessionInfo()->getTempoScalar(), 2.0f);
    EXPECT_EQ (second.getProcessorSettings()->getOversamplingStages(), 1);
    EXPECT_EQ (second.getProcessorSettings()->getInternalBlockSizeIndex(), 3);
    EXPECT_EQ (second.getAudioGraphManagerInterface()->getConnectionsValueTree ("Connections").toXmlString(),
               first.getAudioGraphManagerInterface()->getConnectionsValueTree ("Connections").toXmlString());

    const auto& record = currentPresetOf (second);
    EXPECT_EQ (record.path, "/presets/Factory/Shimmer Wide.xml");
    EXPECT_EQ (record.name, "Shimmer Wide");
    EXPECT_EQ (record.uid, "8c2f-41aa");
    EXPECT_EQ (record.pack, "Factory");
    EXPECT_EQ (record.version, "1.3.0");
    // On save the record's uid goes into Meta's UUID. The restore test below shows the reverse
    // does not happen.
    EXPECT_EQ (xmlOf (saved)->getChildByName ("Meta")->getStringAttribute ("UUID"), "8c2f-41aa");

    const auto savedAgain = stateOf (second);
    EXPECT_EQ (savedAgain, saved) << "byte for byte:\n" << xmlOf (saved)->toString() << "\n" << xmlOf (savedAgain)->toString();
    // Saving twice catches a save that itself changes the state.
    EXPECT_EQ (stateOf (second), savedAgain) << "and again";
}

TEST (StateChunk, ThePresetRecordIsRestoredByItsRules)
{
    TemporarySupportFolder folder;
    // The file sits under the presets folder's "Factory" subfolder, yet the case expects the pack
    // "User", so the pack is not taken from the path.
    const auto existing = ZRTFolderManager::getPresetsFolder().getChildFile ("Factory").getChildFile ("My Patch.xml");
    existing.getParentDirectory().createDirectory();
    existing.replaceWithText ("<Pellix/>");

    struct Case
    {
        const char* label;
        juce::String presetMeta; // the element as text; empty: none
        juce::String path, name, pack, uid;
    };

    const auto existingPath = existing.getFullPathName();
    // A restore fills a missing pack with "User" even though a fresh save writes an empty pack. An
    // empty name is taken from the file's name only when a file exists at that absolute path. A
    // relative path is dropped to empty.
    const Case cases[] = {
        { "all attributes", "<session_preset_meta preset_file_path=\"/x/A.xml\" preset_file_name=\"A\" preset_file_pack=\"P\" preset_file_uid=\"u\"/>",
          "/x/A.xml", "A", "P", "u" },
        { "no attributes", "<session_preset_meta/>", "", "Default", "User", "NA" },
        { "no element", "", "", "Default", "User", "NA" },
        { "empty name, existing file", "<session_preset_meta preset_file_path=\"" + existingPath + "\" preset_file_name=\"\"/>",
          existingPath, "My Patch", "User", "NA" },
        { "empty name, nothing at the path", "<session_preset_meta preset_file_path=\"/nowhere/Gone.xml\" preset_file_name=\"\"/>",
          "/nowhere/Gone.xml", "", "User", "NA" },
        { "element name in other case", "<SESSION_PRESET_META preset_file_name=\"Upper\" preset_file_uid=\"x\"/>", "", "Upper", "User",
          "x" },
        { "attribute names must match exactly", "<session_preset_meta PRESET_FILE_NAME=\"Upper\"/>", "", "Default", "User", "NA" },
        { "a relative path is not resolved", "<session_preset_meta preset_file_path=\"Factory/My Patch.xml\" preset_file_name=\"\"/>",
          "", "", "User", "NA" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        PellixAudioProcessor processor;
        auto xml = xmlOf (stateOf (processor));
        // Each case starts from a fresh instance's own state and replaces only the preset-meta
        // element.
        xml->removeChildElement (xml->getChildByName ("session_preset_meta"), true);

        if (c.presetMeta.isNotEmpty())
            xml->addChildElement (juce::parseXML (c.presetMeta).release());

        // "UUID" of "Meta" is not what the record takes.
        xml->getChildByName ("Meta")->setAttribute ("UUID", "meta-uid");
        restore (processor, blockOf (*xml));

        const auto& record = currentPresetOf (processor);
        EXPECT_EQ (record.path, c.path);
        EXPECT_EQ (record.name, c.name);
        EXPECT_EQ (record.pack, c.pack);
        EXPECT_EQ (record.uid, c.uid);
    }
}

TEST (StateChunk, HostileBlocksAreRefusedOrReadSafelyAndTheInstanceKeepsPlaying)
{
    enum class Outcome { refused, applied };

    struct Case
    {
        const char* label;
        std::function<juce::MemoryBlock (const juce::MemoryBlock& good)> make;
        Outcome outcome;
        juce::String logText; // expected in the log, when not empty
    };

    // Turns an edit into a block maker. It parses the good block, edits the copy and rewraps it,
    // so only the edit differs from a valid state.
    auto editXml = [] (std::function<void (juce::XmlElement&)> edit)
    {
        return [edit] (const juce::MemoryBlock& good)
        {
            auto xml = xmlOf (good);
            edit (*xml);
            return blockOf (*xml);
        };
    };
    auto removeChild = [editXml] (const char* name)
    {
        return editXml ([name] (juce::XmlElement& xml) { xml.removeChildElement (xml.getChildByName (name), true); });
    };
    // Frames arbitrary text with a correct length, so only the text itself is hostile.
    auto text = [] (juce::String xmlText) { return [xmlText] (const juce::MemoryBlock&) { return envelope (xmlText, xmlText.getNumBytesAsUTF8()); }; };

    // The framing boundaries run as follows. Fewer than 9 bytes is "too short" whatever the length
    // field says. Nine bytes with length 1 and a zero text byte reach the text check and give
    // "empty text". A length of 0x7fffffff is applied, so the reader takes the bytes present
    // rather than the field, while half the real length cuts the XML and is refused.
    const Case cases[] = {
        { "empty", [] (const juce::MemoryBlock&) { return juce::MemoryBlock(); }, Outcome::refused, "0 bytes is too short" },
        { "one byte", [] (const juce::MemoryBlock&) { return rawBlock ({ 0x56 }); }, Outcome::refused, "too short" },
        { "four bytes of magic", [] (const juce::MemoryBlock&) { return rawBlock ({ 0x56, 0x43, 0x32, 0x21 }); }, Outcome::refused, "too short" },
        { "eight bytes", [] (const juce::MemoryBlock&) { return rawBlock ({ 0x56, 0x43, 0x32, 0x21, 9, 0, 0, 0 }); }, Outcome::refused,
          "8 bytes is too short" },
        { "nine bytes, length 1, zero text", [] (const juce::MemoryBlock&) { return rawBlock ({ 0x56, 0x43, 0x32, 0x21, 1, 0, 0, 0, 0 }); },
          Outcome::refused, "empty text" },
        { "wrong magic",
          [] (const juce::MemoryBlock& good)
          {
              auto copy = good;
              copy[0] = 0x57;
              return copy;
          },
          Outcome::refused, "wrong magic number" },
        { "zero length", [] (const juce::MemoryBlock& good) { return envelope (xmlOf (good)->toString(), 0); }, Outcome::refused,
          "length field 0" },
        { "negative length", [] (const juce::MemoryBlock& good) { return envelope (xmlOf (good)->toString(), -5); }, Outcome::refused,
          "length field -5" },
        { "length with the sign bit", [] (const juce::MemoryBlock& good) { return envelope (xmlOf (good)->toString(), 0x80000000LL); },
          Outcome::refused, "length field" },
        { "huge length reads what is there", [] (const juce::MemoryBlock& good) { return envelope (xmlOf (good)->toString(), 0x7fffffff); },
          Outcome::applied, {} },
        { "length cuts the XML short",
          [] (const juce::MemoryBlock& good)
          {
              const auto xmlText = xmlOf (good)->toString();
              return envelope (xmlText, xmlText.getNumBytesAsUTF8() / 2);
          },
          Outcome::refused, "not XML" },
        { "not XML", text ("this is not a state"), Outcome::refused, "not XML" },
        { "binary after the header",
          [] (const juce::MemoryBlock&)
          {
              // The length 6 covers the six bytes after the header, which are not valid UTF-8,
              // followed by the zero.
              auto block = rawBlock ({ 0x56, 0x43, 0x32, 0x21, 6, 0, 0, 0, 0xff, 0xfe, 0xc3, 0x28, 0xf0, 0x9f, 0 });
              return block;
          },
          Outcome::refused, {} },
        { "XML without Meta: version 0.0.0, applied", removeChild ("Meta"), Outcome::applied, {} },
        { "XML without SessionInfo: the session is kept", removeChild ("SessionInfo"), Outcome::applied, "no \"SessionInfo\"" },
        { "XML without session_preset_meta: the record's defaults", removeChild ("session_preset_meta"), Outcome::applied,
          "no \"session_preset_meta\"" },
        { "XML without App_State", removeChild ("App_State"), Outcome::refused, "no \"App_State\"" },
        { "another product's state",
          editXml ([] (juce::XmlElement& xml) { xml.getChildByName ("Meta")->setAttribute ("PRODUCT_ID", "brume"); }),
          Outcome::refused, "product \"brume\"" },
        { "a newer major version",
          editXml ([] (juce::XmlElement& xml) { xml.getChildByName ("Meta")->setAttribute ("VERSION", "2.0.0"); }),
          Outcome::refused, "newer than 1.3.0" },
        { "a foreign document", text ("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>"), Outcome::refused, "no \"App_State\"" },
        { "a document type declaration",
          text ("<!DOCTYPE Pellix [<!ENTITY a \"&a;&a;\">]><Pellix><Meta UUID=\"&a;\"/><App_State/></Pellix>"), Outcome::refused,
          "declaration" },
        { "nesting a hundred thousand deep",
          [] (const juce::MemoryBlock&)
          {
              juce::String deep ("<Pellix><App_State>");
              // The nesting sits inside App_State, so the depth guard must trip before any section
              // is read.
              deep << juce::String::repeatedString ("<x>", 100000) << juce::String::repeatedString ("</x>", 100000) << "</App_State></Pellix>";
              return envelope (deep, deep.getNumBytesAsUTF8());
          },
          Outcome::refused, "nested deeper" },
        { "NaN and huge values everywhere",
          editXml ([] (juce::XmlElement& xml)
                   {
                       // Every mapped value, two node properties, the block size and the tempo
                       // scalar get non-finite or huge text. The case expects an apply, so the
                       // checks after the loop show these values end up bounded.
                       for (auto* parameter : xml.getChildByName ("App_State")->getChildByName ("Parameters")->getChildIterator())
                           parameter->setAttribute ("mapped_value", "nan");
                       auto* node = xml.getChildByName ("App_State")->getChildByName ("Node_Properties")->getChildElement (0);
                       node->setAttribute ("VoiceCountOption", "1e300");
                       node->setAttribute ("OutputLimiterMode", "-inf");
                       xml.getChildByName ("App_State")->getChildByName ("Global_Properties")->setAttribute ("InternalBlockSize", "nan");
                       xml.getChildByName ("SessionInfo")->setAttribute ("GLOBAL_BPM_SCALAR", "nan");
                   }),
          Outcome::applied, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case gets its own folder and instance, prepared and changed, so the snapshot
        // differs from defaults and a partial apply would show.
        TemporarySupportFolder folder;
        PellixAudioProcessor processor;
        prepare (processor);
        changeEverything (processor);
        const auto good = stateOf (processor);
        const auto before = snapshotOf (processor);
        const auto block = c.make (good);

        restore (processor, block);

        if (c.outcome == Outcome::refused)
        {
            EXPECT_EQ (snapshotOf (processor), before) << "a refused block changes nothing";
            // Either log line counts as a refusal.
            EXPECT_TRUE (readLog().contains ("Host state not restored") || readLog().contains ("Preset refused (host session)"))
                << readLog();
        }

        if (c.logText.isNotEmpty())
        {
            EXPECT_TRUE (readLog().contains (c.logText)) << readLog();
        }

        // After any block, refused or applied, the instance must still play, keep its block-size
        // index in 0–5, and keep a positive tempo scalar.
        EXPECT_TRUE (playsAudibly (processor));
        EXPECT_GE (processor.getProcessorSettings()->getInternalBlockSizeIndex(), 0);
        EXPECT_LE (processor.getProcessorSettings()->getInternalBlockSizeIndex(), 5);
        EXPECT_GT (processor.getSessionInfo()->getTempoScalar(), 0.0f);
    }
}

TEST (StateChunk, ANewerVersionIsToldToTheUserAndLeavesTheSessionAlone)
{
    TemporarySupportFolder folder;
    PellixAudioProcessor processor;
    const auto sessionBefore = processor.getSessionInfo()->getTree().toXmlString();
    auto xml = xmlOf (stateOf (processor));
    xml->getChildByName ("Meta")->setAttribute ("VERSION", "4.0.1");
    // A foreign session ID is set as well, to show the session tree is left alone by the refusal
    // and not only kept because the IDs match.
    xml->getChildByName ("SessionInfo")->setAttribute ("SESSION_ID", "someone-elses");

    restore (processor, blockOf (*xml));

    EXPECT_EQ (processor.getSessionInfo()->getTree().toXmlString(), sessionBefore);
    // The issue is posted through the message loop, so messages are pumped until it appears.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return processor.getActionableIssueManager()->getNumIssues() > 0; }));
    // The "v4" in the text comes from the major part of "4.0.1".
    EXPECT_TRUE (issueTexts (processor).contains ("Update required | This preset requires Pellix v4 or later to load. | Please update and try again."))
        << issueTexts (processor).joinIntoString ("\n");
}

TEST (StateChunk, EveryCutAndFlipOfARealBlockIsSafe)
{
    TemporarySupportFolder folder;
    PellixAudioProcessor source;
    changeEverything (source);
    const auto good = stateOf (source);

    PellixAudioProcessor target;
    target.getLogger()->setLogLevel (ZRTLogLevel::Focus);
    // A fixed seed makes the 200 rounds repeat the same damage each run.
    juce::Random random (1234);

    for (int round = 0; round < 200; ++round)
    {
        auto block = good;

        // Even rounds cut the block to a random length below its size; nextInt(n) returns 0 to
        // n−1, so some rounds give an empty block. Odd rounds overwrite four random bytes, which
        // may land on the same position.
        if (round % 2 == 0)
            block.setSize (static_cast<size_t> (random.nextInt (static_cast<int> (good.getSize()))));
        else
            for (int flips = 0; flips < 4; ++flips)
                block[static_cast<size_t> (random.nextInt (static_cast<int> (block.getSize())))] = static_cast<char> (random.nextInt (256));

        // The target is not prepared during the loop; only its suspension state is checked here.
        restore (target, block);
        EXPECT_FALSE (target.isSuspended());
    }

    // Whatever the damaged blocks did, a good one brings the instance back.
    prepare (target);
    restore (target, good);
    EXPECT_TRUE (playsAudibly (target));
}

TEST (StateChunk, ARestoreBeforeAnyAudioLeavesTheFirstPlaybackUnfaded)
{
    // Hosts restore a session before they play (some again after every preparation); a fade
    // there would silence the start of the first playback and of every offline render.
    TemporarySupportFolder folder;
    PellixAudioProcessor source;
    const auto saved = stateOf (source);

    enum class When { beforePreparation, preparedButSilent, afterAudio };

    for (const auto when : { When::beforePreparation, When::preparedButSilent, When::afterAudio })
    {
        // The trace prints 0, 1 or 2 for the three timings.
        SCOPED_TRACE ((int) when);
        PellixAudioProcessor processor;

        if (when != When::beforePreparation)
            prepare (processor);

        if (when == When::afterAudio)
            renderInBlocks (processor, makeSine (2, 2048, 440.0, 48000.0, 0.5f), 512);

        restore (processor, saved);

        if (when == When::beforePreparation)
            prepare (processor);

        // Compares the RMS of the first 128 output samples with 128 samples from sample 6000 on. A
        // fade-in makes the start far quieter, below 0.1 of the later level, while an unfaded
        // start stays above half.
        const auto output = renderInBlocks (processor, makeSine (2, 8192, 440.0, 48000.0, 0.5f), 512);
        juce::AudioBuffer<float> start (1, 128), later (1, 128);
        start.copyFrom (0, 0, output, 0, 0, 128);
        later.copyFrom (0, 0, output, 0, 6000, 128);
        const auto ratio = rmsOf (start, 0) / rmsOf (later, 0);

        if (when == When::afterAudio)
            EXPECT_LT (ratio, 0.1f) << "a restore while audio runs fades out and in again";
        else
            EXPECT_GT (ratio, 0.5f) << "nothing to fade before the first block";
    }
}

//==============================================================================
TEST (StateChunkThreads, ARestoreFromTheHostsThreadIsAppliedOnTheMessageThreadBeforeItReturns)
{
    TemporarySupportFolder folder;
    PellixAudioProcessor source;
    const auto saved = changeEverythingAndSettle (source);

    PellixAudioProcessor target;
    std::atomic<bool> returned { false };
    std::atomic<bool> appliedWhenReturned { false };
    // Feedback is read inside the host's thread right after restore returns, so the check passes
    // only if the restore was applied before returning.
    const auto expectedFeedback = parameterOf (source, Feedback).getValue();

    std::thread host ([&]
    {
        restore (target, saved);
        appliedWhenReturned = parameterOf (target, Feedback).getValue() == expectedFeedback;
        returned = true;
    });

    // The host's thread can only finish while this thread services the message loop, so messages
    // are pumped until it returns.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return returned.load(); }));
    host.join();

    EXPECT_TRUE (appliedWhenReturned.load()) << "a host reads the restored values right after restoring";
    EXPECT_EQ (currentPresetOf (target).name, "Shimmer Wide");
    EXPECT_EQ (stateOf (target), saved);
}

TEST (StateChunkThreads, AHostThreadNeverWaitsForABusyMessageThreadForEver)
{
    TemporarySupportFolder folder;
    PellixAudioProcessor source;
    const auto saved = changeEverythingAndSettle (source);

    PellixAudioProcessor target;
    juce::MemoryBlock reportedWhilePending;

    // The message thread (this one) is busy waiting for the host's thread, as a host's message
    // thread may be while its worker restores: the restore must give up waiting and return.
    auto hostThread = std::async (std::launch::async, [&]
    {
        restore (target, saved);
        // Saving while the restore is still queued must report the pending state, not the
        // instance's older one.
        reportedWhilePending = stateOf (target);
    });
    // The bound turns a restore that waits for ever into a test failure instead of a hang.
    ASSERT_EQ (hostThread.wait_for (std::chrono::seconds (30)), std::future_status::ready);

    EXPECT_EQ (reportedWhilePending, saved) << "a save before the restore ran loses nothing";
    EXPECT_NE (parameterOf (target, Feedback).getValue(), parameterOf (source, Feedback).getValue()) << "nothing applied yet";

    // Pumping lets the queued restore run; only then do the values match.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return parameterOf (target, Feedback).getValue() == parameterOf (source, Feedback).getValue(); }));
    EXPECT_EQ (currentPresetOf (target).name, "Shimmer Wide");
    EXPECT_EQ (stateOf (target), saved);
}

TEST (StateChunkThreads, ARestoreStillQueuedWhenTheInstanceGoesDoesNothing)
{
    TemporarySupportFolder folder;
    PellixAudioProcessor source;
    changeEverything (source);
    const auto saved = stateOf (source);

    for (int i = 0; i < 2; ++i)
    {
        auto target = std::make_unique<PellixAudioProcessor>();
        // The host's thread gives up waiting for this (blocked) message thread; the queued
        // restores then find the instance gone.
        std::thread ([&] { restore (*target, saved); }).join();
        target.reset();
        pumpMessagesFor (20);
    }
}

TEST (StateChunkThreads, RestoresAndSavesWhileAudioRuns)
{
    TemporarySupportFolder folder;
    PellixAudioProcessor processor;
    prepare (processor);

    PellixAudioProcessor other;
    changeEverything (other);
    // Restores alternate between the changed state and the instance's own first state, so each one
    // changes something.
    const juce::MemoryBlock states[] = { stateOf (other), stateOf (processor) };

    std::atomic<bool> running { true };
    std::atomic<bool> finite { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        auto buffer = makeSine (2, 256, 220.0, 48000.0, 0.5f);
        while (running.load())
        {
            auto block = buffer;
            // Each 256-sample block is a fresh copy of the sine, processed as a plugin wrapper
            // would. A non-finite sample is recorded but the loop keeps running.
            processLikeAWrapper (processor, block);
            if (! allFinite (block))
                finite = false;
            ++blocks;
        }
    });

    // The restores below are to meet running audio (and its fades), not a thread still starting.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return blocks.load() > 0; }, 30000));

    // This thread restores 10 times while the test thread restores 20 times, so restores from both
    // threads meet the running audio.
    std::thread host ([&]
    {
        for (int i = 0; i < 10; ++i)
            restore (processor, states[i % 2]);
    });

    for (int i = 0; i < 20; ++i)
    {
        restore (processor, states[i % 2]);
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        // A save taken between restores while audio runs must still be readable XML.
        EXPECT_NE (xmlOf (saved), nullptr);
        pumpMessagesFor (5);
    }

    host.join();
    // The final pump lets restores still queued from the host's thread run while audio continues,
    // before the audio thread is stopped.
    pumpMessagesFor (100);
    running = false;
    audio.join();

    EXPECT_TRUE (finite.load());
    EXPECT_GT (blocks.load(), 0);
    EXPECT_FALSE (processor.isSuspended()) << "every fade-out was followed by a fade-in";
    EXPECT_TRUE (playsAudibly (processor));
}
