// The processor state through the built VST3 and LV2 bundles, as a host saves and restores it:
// every parameter, node property, lock and session field survives a second instance, which
// then saves the same bytes; hostile blocks leave the instance playing.
//
// A host can move parameters but cannot reach node properties, locks or session fields: those
// travel only inside the plug-in's own block, so the test edits that block inside the host's
// state (VST3: the component state in the host's XML; LV2: the state string in the Turtle).
#include "host/HostFixture.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

using namespace pellix::test;
using pellix::host::PluginHostSession;

namespace
{
class HostState : public HostedPluginTest
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        auto instance = mPlugin.load();
        settle();
        return instance;
    }

    juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, const char* signal)
    {
        pellix::host::RenderOptions options;
        auto output = PluginHostSession::render (instance, pellix::host::makeSignal ({ signal, 440.0 }, 2, 24000, 48000.0), options);
        settle();
        return output;
    }

    bool playsAudibly (juce::AudioPluginInstance& instance)
    {
        const auto output = render (instance, "sine");

        if (output.getNumSamples() < 4096 || ! pellix::host::isAllFinite (output))
            return false;

        return output.getRMSLevel (0, output.getNumSamples() - 4096, 4096) > 1.0e-3f;
    }

    /** JUCE's LV2 host makes a new plug-in instance in every prepareToPlay and deletes the old
        one on this thread, while the plug-in's own message thread may still be running the old
        instance's request timer (its health check has just been sent); deleting an instance
        in that window can crash it. Letting that first timer work finish keeps these tests
        about the state. */
    void settle()
    {
        if (GetParam() == BundleFormat::lv2)
            juce::Thread::sleep (400);
    }
};

constexpr juce::uint32 stateMagic = 0x21324356;
const juce::String lv2StateKey ("StateString");

/** Where the plug-in's own block sits in a host's state. */
struct PluginBlockLocation
{
    juce::MemoryBlock block;  // the plug-in's block
    juce::MemoryBlock suffix; // what the wrapper stores after it (VST3: its private data)
};

/** The size of a plug-in block at the start of `data` (its length field plus envelope). */
size_t pluginBlockSize (const juce::MemoryBlock& data)
{
    if (data.getSize() < 9 || juce::ByteOrder::littleEndianInt (data.getData()) != stateMagic)
        return 0;

    return juce::jmin (data.getSize(), 9 + (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data.getData()) + 4));
}

/** The LV2 Turtle's state string: the quoted text after the state key. */
juce::Range<int> lv2StateStringRange (const juce::String& turtle)
{
    const auto key = turtle.indexOf (lv2StateKey);
    if (key < 0)
        return {};

    const auto open = turtle.indexOfChar (key, '"');
    const auto close = turtle.indexOfChar (open + 1, '"');
    return open >= 0 && close > open ? juce::Range<int> (open + 1, close) : juce::Range<int>();
}

PluginBlockLocation extractPluginBlock (BundleFormat format, const juce::MemoryBlock& hostState)
{
    PluginBlockLocation location;
    juce::MemoryBlock data;

    if (format == BundleFormat::vst3)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
            return location;

        data.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
    }
    else
    {
        const auto turtle = hostState.toString();
        const auto range = lv2StateStringRange (turtle);
        if (range.isEmpty())
            return location;

        data.fromBase64Encoding (turtle.substring (range.getStart(), range.getEnd()));
    }

    const auto size = pluginBlockSize (data);
    location.block.append (data.getData(), size);
    location.suffix.append (static_cast<const char*> (data.getData()) + size, data.getSize() - size);
    return location;
}

juce::MemoryBlock replacePluginBlock (BundleFormat format, const juce::MemoryBlock& hostState, const juce::MemoryBlock& newBlock)
{
    const auto old = extractPluginBlock (format, hostState);
    auto data = newBlock;
    data.append (old.suffix.getData(), old.suffix.getSize());

    if (format == BundleFormat::vst3)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        auto* component = xml->getChildByName ("IComponent");
        component->deleteAllTextElements();
        component->addTextElement (data.toBase64Encoding());
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }

    const auto turtle = hostState.toString();
    const auto range = lv2StateStringRange (turtle);
    const auto edited = turtle.replaceSection (range.getStart(), range.getLength(), data.toBase64Encoding());
    return juce::MemoryBlock (edited.toRawUTF8(), edited.getNumBytesAsUTF8());
}

std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& pluginBlock)
{
    return juce::AudioProcessor::getXmlFromBinary (pluginBlock.getData(), (int) pluginBlock.getSize());
}

juce::MemoryBlock blockOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

/** Text in the block's envelope, with a length field of the caller's choosing. */
juce::MemoryBlock envelopeOf (const juce::String& text, juce::int64 lengthField)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) stateMagic);
    out.writeInt ((int) lengthField);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** A block the plug-in wrote, with its XML laid out over indented lines: the same state, which
    the plug-in saves in its own single-line layout once it has applied it. */
juce::MemoryBlock inAnotherLayout (const juce::MemoryBlock& pluginBlock)
{
    const auto text = xmlOf (pluginBlock)->toString();
    return envelopeOf (text, (juce::int64) text.getNumBytesAsUTF8());
}

/** Sets every node property, lock, session field, the record of loaded sub-presets and the preset
    record to non-defaults. */
void changeWhatOnlyTheBlockCarries (juce::XmlElement& xml)
{
    auto* appState = xml.getChildByName ("App_State");
    auto* node = appState->getChildByName ("Node_Properties")->getChildByName ("ZRTPellixNode_Main");
    node->setAttribute ("VoiceCountOption", 4);
    node->setAttribute ("SmoothModeActive", 0);
    node->setAttribute ("FilterBypass", 0);
    node->setAttribute ("CrossoverModeActive", 0);
    node->setAttribute ("ModBypass", 1);
    node->setAttribute ("InputSendMode", 1);
    node->setAttribute ("OutputLimiterMode", 2);
    node->setAttribute ("SubPresetName", "Shimmer");

    auto* settings = appState->getChildByName ("Global_Properties");
    settings->setAttribute ("OversamplingFactor", 1);
    settings->setAttribute ("InternalBlockSize", 3);

    auto* session = xml.getChildByName ("SessionInfo");
    session->setAttribute ("GLOBAL_BPM_SCALAR", 2.0);
    session->setAttribute ("BROWSER_SORT_TYPE", 1);
    session->setAttribute ("IS_NEW_SESSION", 0);
    session->setAttribute ("SESSION_ID", "0123456789abcdef0123456789abcdef");
    session->setAttribute ("PARAM_LOCK_ZRTPellixNode_Main_Width", 1);
    session->setAttribute ("PARAM_LOCK_ZRTPellixNode_Main_LPFreq", 1);
    session->createNewChildElement ("LOCKED_PROPS_3")->setAttribute ("VoiceCountOption", 1);
    auto* loaded = session->createNewChildElement ("LOADED_SUB_PRESETS")->createNewChildElement ("LOADED_SUB_PRESET");
    loaded->setAttribute ("GROUP", "Pellix");
    loaded->setAttribute ("PATH", "User/Named.xml");
    loaded->setAttribute ("STORED_NAME", "Other Name");

    xml.getChildByName ("Meta")->setAttribute ("UUID", "8c2f-41aa");
    auto* presetMeta = xml.getChildByName ("session_preset_meta");
    presetMeta->setAttribute ("preset_file_path", "/presets/Factory/Shimmer Wide.xml");
    presetMeta->setAttribute ("preset_file_name", "Shimmer Wide");
    presetMeta->setAttribute ("preset_file_pack", "Factory");
    presetMeta->setAttribute ("preset_file_uid", "8c2f-41aa");
}

void setEveryParameter (juce::AudioPluginInstance& instance)
{
    const auto parameters = PluginHostSession::getPluginParameters (instance);
    ASSERT_EQ (parameters.size(), 11u);

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        juce::String error;
        const auto value = std::fmod (0.13f + 0.29f * (float) i, 1.0f);
        ASSERT_TRUE (PluginHostSession::setParameterValue (instance, PluginHostSession::getParameterId (*parameters[i]), value, error))
            << error;
    }
}

/** The stream a VST3 host hands to IComponent::getState: the written bytes end up in `data`. */
class MemoryStream final : public Steinberg::IBStream
{
public:
    juce::MemoryBlock data;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API read (void*, Steinberg::int32, Steinberg::int32* numBytesRead) override
    {
        if (numBytesRead != nullptr)
            *numBytesRead = 0;
        return Steinberg::kResultFalse;
    }

    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        data.append (buffer, (size_t) juce::jmax (0, numBytes));
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64, Steinberg::int32, Steinberg::int64* result) override
    {
        if (result != nullptr)
            *result = (Steinberg::int64) data.getSize();
        return Steinberg::kResultFalse;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* position) override
    {
        if (position != nullptr)
            *position = (Steinberg::int64) data.getSize();
        return Steinberg::kResultOk;
    }
};

/** The plug-in's block as the format's own state call hands it over on the calling thread:
    IComponent::getState for a VST3 (what a host that saves off its main thread calls), the
    LV2 state interface's save through the framework's host for an LV2. */
juce::MemoryBlock saveOnThisThread (BundleFormat format, juce::AudioPluginInstance& instance)
{
    if (format == BundleFormat::vst3)
    {
        struct FindComponent final : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        } visitor;
        instance.getExtensions (visitor);

        MemoryStream stream;
        auto* component = visitor.component;
        if (component == nullptr || component->getState (&stream) != Steinberg::kResultOk)
            return {};

        return juce::MemoryBlock (stream.data.getData(), pluginBlockSize (stream.data));
    }

    return extractPluginBlock (format, PluginHostSession::saveState (instance)).block;
}

/** A block as text without the new-session flag, which the plug-in clears on its own. */
std::string canonicalOf (const juce::MemoryBlock& pluginBlock)
{
    auto xml = xmlOf (pluginBlock);

    if (xml == nullptr)
        return "a block that does not decode (" + std::to_string (pluginBlock.getSize()) + " bytes)";

    if (auto* session = xml->getChildByName ("SessionInfo"))
        session->removeAttribute ("IS_NEW_SESSION");

    return xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
}

/** The host's state of the instance once the plug-in has applied the restore of `restored`.
    The plug-in applies a restore on its own message thread; the restoring thread (here the
    host's message thread) waits for that only so long and, on a busy machine, goes on first.
    Until then a save hands back the plug-in's block as it was given. Applied, the plug-in saves
    its own block, never byte for byte one it did not write (applying adds each node's
    "Bypassed" and writes every value in its own form; a block it wrote goes in through
    inAnotherLayout). So this saves until the block differs from the one given, pumping the
    host's messages meanwhile. */
juce::MemoryBlock saveOnceApplied (BundleFormat format, juce::AudioPluginInstance& instance, const juce::MemoryBlock& restored)
{
    const auto given = extractPluginBlock (format, restored).block;
    juce::MemoryBlock saved;
    const auto applied = pumpMessagesUntil ([&]
    {
        saved = PluginHostSession::saveState (instance);
        return extractPluginBlock (format, saved).block != given;
    }, 60000);

    EXPECT_TRUE (applied) << "the plug-in still saves the block it was given:\n" << canonicalOf (given);
    return saved;
}

} // namespace

TEST_P (HostState, EverythingComesBackInASecondInstanceWhichSavesTheSameBytes)
{
    const auto format = GetParam();
    // An LV2 plug-in learns host parameter values in its next run, and JUCE's LV2 host makes a
    // new instance for every run; there the parameters travel in the block like the rest.
    const auto hostSetsParameters = format == BundleFormat::vst3;

    auto first = load();
    ASSERT_NE (first, nullptr);

    if (hostSetsParameters)
    {
        setEveryParameter (*first);
        render (*first, "noise");
    }

    // What only the plug-in's block can carry goes in through it.
    const auto hostState = PluginHostSession::saveState (*first);
    const auto original = extractPluginBlock (format, hostState);
    auto xml = xmlOf (original.block);
    ASSERT_NE (xml, nullptr) << "the host's state holds the plug-in's block";
    changeWhatOnlyTheBlockCarries (*xml);

    if (! hostSetsParameters)
    {
        int index = 0;
        for (auto* parameter : xml->getChildByName ("App_State")->getChildByName ("Parameters")->getChildIterator())
            parameter->setAttribute ("mapped_value", juce::String (0.13 + 0.01 * index++));
    }

    const auto restored = replacePluginBlock (format, hostState, blockOf (*xml));
    PluginHostSession::restoreState (*first, restored);

    const auto savedState = saveOnceApplied (format, *first, restored);
    const auto saved = extractPluginBlock (format, savedState).block;
    const auto savedXml = xmlOf (saved);
    ASSERT_NE (savedXml, nullptr);

    // Everything set went in.
    const auto* node = savedXml->getChildByName ("App_State")->getChildByName ("Node_Properties")->getChildByName ("ZRTPellixNode_Main");
    EXPECT_EQ (node->getIntAttribute ("VoiceCountOption"), 4);
    EXPECT_EQ (node->getIntAttribute ("OutputLimiterMode"), 2);
    EXPECT_EQ (node->getStringAttribute ("SubPresetName"), "Shimmer");
    const auto* session = savedXml->getChildByName ("SessionInfo");
    EXPECT_EQ (session->getStringAttribute ("SESSION_ID"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ (session->getIntAttribute ("PARAM_LOCK_ZRTPellixNode_Main_Width"), 1);
    EXPECT_EQ (session->getChildByName ("LOCKED_PROPS_3")->getIntAttribute ("VoiceCountOption"), 1);
    ASSERT_NE (session->getChildByName ("LOADED_SUB_PRESETS"), nullptr);
    EXPECT_EQ (session->getChildByName ("LOADED_SUB_PRESETS")->getChildElement (0)->getStringAttribute ("PATH"), "User/Named.xml");
    EXPECT_EQ (savedXml->getChildByName ("App_State")->getChildByName ("Global_Properties")->getIntAttribute ("InternalBlockSize"), 3);
    EXPECT_EQ (savedXml->getChildByName ("session_preset_meta")->getStringAttribute ("preset_file_name"), "Shimmer Wide");
    EXPECT_EQ (savedXml->getChildByName ("Meta")->getStringAttribute ("UUID"), "8c2f-41aa");

    // Every parameter moved away from its default (normalised defaults in host order).
    const double defaults[] = { 0.8333, 0.8333, 0.5, 0.5, 0.5, 0.3712, 0.0, 1.0, 0.0, 0.4094, 0.7003 };
    const auto* parameters = savedXml->getChildByName ("App_State")->getChildByName ("Parameters");
    ASSERT_EQ (parameters->getNumChildElements(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_GT (std::abs (parameters->getChildElement (i)->getDoubleAttribute ("unmapped_value") - defaults[i]), 1.0e-3)
            << parameters->getChildElement (i)->getTagName();

    auto second = load();
    ASSERT_NE (second, nullptr);
    // In another layout, so that a save tells once it has been applied.
    const auto restoredAgain = replacePluginBlock (format, savedState, inAnotherLayout (saved));
    PluginHostSession::restoreState (*second, restoredAgain);
    const auto savedAgain = extractPluginBlock (format, saveOnceApplied (format, *second, restoredAgain)).block;

    if (hostSetsParameters)
    {
        const auto before = PluginHostSession::listParameters (*first);
        const auto after = PluginHostSession::listParameters (*second);
        ASSERT_EQ (after.size(), before.size());

        for (size_t i = 0; i < before.size(); ++i)
        {
            SCOPED_TRACE (before[i].name);
            EXPECT_EQ (after[i].value, before[i].value);
            EXPECT_EQ (after[i].text, before[i].text);
        }
    }

    EXPECT_EQ (savedAgain, saved) << "byte for byte:\n" << savedXml->toString() << "\n" << xmlOf (savedAgain)->toString();
}

TEST_P (HostState, HostileBlocksLeaveTheInstancePlaying)
{
    const auto format = GetParam();
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    // One restore first: from then on the instance saves what every restored instance saves.
    const auto fresh = PluginHostSession::saveState (*instance);
    PluginHostSession::restoreState (*instance, fresh);
    const auto hostState = saveOnceApplied (format, *instance, fresh);
    const auto good = extractPluginBlock (format, hostState).block;
    ASSERT_GT (good.getSize(), 9u);

    auto edited = [&] (std::function<void (juce::XmlElement&)> edit)
    {
        auto xml = xmlOf (good);
        edit (*xml);
        return blockOf (*xml);
    };

    auto wrongMagic = good;
    wrongMagic[0] = 0x57;

    const std::pair<const char*, juce::MemoryBlock> blocks[] = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "zero length", envelopeOf (xmlOf (good)->toString(), 0) },
        { "negative length", envelopeOf (xmlOf (good)->toString(), -1) },
        { "huge length", envelopeOf ("<Pellix><App_State/>", 0x7fffffff) },
        { "not XML", envelopeOf ("no state here", 13) },
        { "no App_State", edited ([] (auto& xml) { xml.removeChildElement (xml.getChildByName ("App_State"), true); }) },
        { "no SessionInfo", edited ([] (auto& xml) { xml.removeChildElement (xml.getChildByName ("SessionInfo"), true); }) },
        { "another product", edited ([] (auto& xml) { xml.getChildByName ("Meta")->setAttribute ("PRODUCT_ID", "halden"); }) },
        { "newer major version", edited ([] (auto& xml) { xml.getChildByName ("Meta")->setAttribute ("VERSION", "2.0.0"); }) },
        { "no connections", edited ([] (auto& xml) {
              auto* appState = xml.getChildByName ("App_State");
              appState->removeChildElement (appState->getChildByName ("Connections"), true); }) },
    };

    for (const auto& [label, block] : blocks)
    {
        SCOPED_TRACE (label);
        const auto restored = replacePluginBlock (format, hostState, block);
        PluginHostSession::restoreState (*instance, restored);
        auto now = xmlOf (extractPluginBlock (format, saveOnceApplied (format, *instance, restored)).block);

        // An LV2 host makes a new instance from the saved state in every prepareToPlay, so
        // there one render at the end tells as much as one per block.
        if (format == BundleFormat::vst3)
        {
            EXPECT_TRUE (playsAudibly (*instance));
        }

        auto expected = xmlOf (good);
        ASSERT_NE (now, nullptr);

        // Without "SessionInfo" the live session stays, and playing audio has ended its "new"
        // state meanwhile.
        for (auto* xml : { now.get(), expected.get() })
        {
            xml->getChildByName ("SessionInfo")->removeAttribute ("IS_NEW_SESSION");

            if (juce::String (label) == "no SessionInfo")
                xml->removeChildElement (xml->getChildByName ("SessionInfo"), true);
        }

        EXPECT_EQ (now->toString(), expected->toString()) << "each of these is refused or restores what the good block holds";
    }

    EXPECT_TRUE (playsAudibly (*instance));
}

namespace
{
/** The plug-in's own value of each parameter in a saved state, by parameter identifier. */
std::map<juce::String, double> blockParameterValues (BundleFormat format, const juce::MemoryBlock& hostState)
{
    std::map<juce::String, double> values;
    const auto xml = xmlOf (extractPluginBlock (format, hostState).block);

    if (xml != nullptr)
        if (const auto* appState = xml->getChildByName ("App_State"))
            if (const auto* parameters = appState->getChildByName ("Parameters"))
                for (const auto* parameter : parameters->getChildIterator())
                    values[parameter->getTagName()] = parameter->getDoubleAttribute ("unmapped_value", -1.0);

    return values;
}
} // namespace

TEST_P (HostState, AValidatorsRestorationCheckHoldsWhateverCameBefore)
{
    // A validator's check: save the state, note every parameter, move every parameter to a
    // random value, restore the saved state, read every parameter back (within 0.1). Run in a
    // random order, it may follow any of these.
    //
    // JUCE's LV2 host answers getValue from a copy of its own that a restore leaves as it is:
    // it learns a plug-in's parameters (patch properties, not control ports) only from what the
    // plug-in reports while it runs, and at its next run it first hands the plug-in the values
    // set before the restore. There the check reads back its random values whatever the plug-in
    // does; what the plug-in controls is checked instead: it holds the restored values as soon
    // as the restore returns, and the host learns them at its next run.
    const auto format = GetParam();
    auto moveEveryParameter = [] (juce::AudioPluginInstance& instance, juce::Random& random)
    {
        for (auto* parameter : PluginHostSession::getPluginParameters (instance))
            parameter->setValue (random.nextFloat());
    };
    // A restore reads each value in its own range; back in 0..1 it may lie a rounding step away.
    auto expectSameParameterValues = [format] (const juce::MemoryBlock& actual, const juce::MemoryBlock& expected)
    {
        const auto actualValues = blockParameterValues (format, actual);
        const auto expectedValues = blockParameterValues (format, expected);
        ASSERT_EQ (actualValues.size(), 11u);
        ASSERT_EQ (expectedValues.size(), 11u);

        for (const auto& [id, value] : expectedValues)
            EXPECT_NEAR (actualValues.at (id), value, 1.0e-5) << id;
    };
    auto prepare = [] (juce::AudioPluginInstance& instance)
    {
        instance.setRateAndBufferSizeDetails (48000.0, 512);
        instance.prepareToPlay (48000.0, 512);
    };

    struct Before
    {
        const char* label;
        std::function<void (juce::AudioPluginInstance&, juce::Random&)> run;
        /** Whether the noted values are those in the saved state: JUCE's LV2 host saves the
            plug-in's state without the values set since its last run. */
        bool notedValuesSaved = true;
    };

    const Before befores[] = {
        { "nothing", [] (auto&, auto&) {} },
        { "audio processed and released", [&] (auto& instance, auto&) { render (instance, "noise"); } },
        { "prepared and left prepared", [&] (auto& instance, auto&) { prepare (instance); } },
        { "prepared twice", [&] (auto& instance, auto&) { prepare (instance); prepare (instance); } },
        { "parameters automated while processing",
          [&] (auto& instance, auto& random) { moveEveryParameter (instance, random); render (instance, "noise"); } },
        { "parameters moved after processing",
          [&] (auto& instance, auto& random) { render (instance, "noise"); moveEveryParameter (instance, random); },
          format == BundleFormat::vst3 },
        { "a state restored", [] (auto& instance, auto&) { PluginHostSession::restoreState (instance, PluginHostSession::saveState (instance)); } },
    };

    for (const auto seed : { 1, 3 })
    {
        for (const auto& before : befores)
        {
            SCOPED_TRACE (juce::String (before.label) + ", seed " + juce::String (seed));
            auto instance = load();
            ASSERT_NE (instance, nullptr);
            juce::Random random (seed);
            before.run (*instance, random);

            const auto parameters = PluginHostSession::getPluginParameters (*instance);
            ASSERT_EQ (parameters.size(), 11u);
            const auto saved = PluginHostSession::saveState (*instance);
            std::vector<float> noted;
            for (auto* parameter : parameters)
                noted.push_back (parameter->getValue());

            moveEveryParameter (*instance, random);
            PluginHostSession::restoreState (*instance, saved);

            if (format == BundleFormat::vst3)
            {
                for (size_t i = 0; i < parameters.size(); ++i)
                    EXPECT_NEAR (parameters[i]->getValue(), noted[i], 0.1f) << parameters[i]->getName (64);

                instance->releaseResources();
                continue;
            }

            expectSameParameterValues (PluginHostSession::saveState (*instance), saved);

            // The values set before the restore reach the plug-in in this run; the restore
            // after it has none left to compete with.
            render (*instance, "noise");
            PluginHostSession::restoreState (*instance, saved);
            render (*instance, "noise");

            if (before.notedValuesSaved)
            {
                for (size_t i = 0; i < parameters.size(); ++i)
                    EXPECT_NEAR (parameters[i]->getValue(), noted[i], 1.0e-3f) << parameters[i]->getName (64);
            }

            expectSameParameterValues (PluginHostSession::saveState (*instance), saved);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostState, ::testing::Values (BundleFormat::vst3, BundleFormat::lv2), printFormat);

//==============================================================================
namespace
{
class HostStateThreads : public HostState
{
};
} // namespace

// A host that saves on a thread of its own (autosave, undo snapshots) while it restores one of
// two states on its main thread: each block saved is one of the two states, whole, with the
// parameters of its own session. A VST3 host may call getState there at any time; an LV2 host
// keeps save and restore apart (the LV2 threading rules), but saves while the plug-in's own
// message thread goes on working after a restore.
TEST_P (HostStateThreads, AHostThreadThatSavesWhileTheHostRestoresGetsOneWholeStateEachTime)
{
    const auto format = GetParam();
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    // Two states that differ in parameters, node properties, locks, session and preset record.
    const auto hostState = PluginHostSession::saveState (*instance);
    const auto original = extractPluginBlock (format, hostState);
    juce::MemoryBlock variants[2];

    for (int variant = 0; variant < 2; ++variant)
    {
        auto xml = xmlOf (original.block);
        ASSERT_NE (xml, nullptr);
        changeWhatOnlyTheBlockCarries (*xml);
        xml->getChildByName ("App_State")->getChildByName ("Node_Properties")->getChildByName ("ZRTPellixNode_Main")
            ->setAttribute ("VoiceCountOption", 1 + 3 * variant);
        auto* session = xml->getChildByName ("SessionInfo");
        session->setAttribute ("PARAM_LOCK_ZRTPellixNode_Main_Width", variant);
        session->setAttribute ("SESSION_ID", variant == 0 ? "0123456789abcdef0123456789abcdef" : "fedcba9876543210fedcba9876543210");
        xml->getChildByName ("session_preset_meta")->setAttribute ("preset_file_name", variant == 0 ? "First" : "Second");

        int index = 0;
        for (auto* parameter : xml->getChildByName ("App_State")->getChildByName ("Parameters")->getChildIterator())
            parameter->setAttribute ("mapped_value", juce::String (0.13 + 0.01 * index++ + 0.5 * variant));

        // Restored once, so that the block is what the instance saves in that state.
        const auto restored = replacePluginBlock (format, hostState, blockOf (*xml));
        PluginHostSession::restoreState (*instance, restored);
        variants[variant] = saveOnceApplied (format, *instance, restored);
    }

    std::set<std::string> states;
    for (const auto& variant : variants)
        states.insert (canonicalOf (extractPluginBlock (format, variant).block));
    ASSERT_EQ (states.size(), 2u) << "two different states";

    // An LV2 host never saves during its own restore.
    std::mutex lv2HostCalls;
    const auto hostCall = [&] { return format == BundleFormat::lv2 ? std::unique_lock<std::mutex> (lv2HostCalls) : std::unique_lock<std::mutex>(); };

    std::atomic<bool> running { true };
    std::atomic<int> saves { 0 };
    std::set<std::string> saved;

    std::thread saver ([&]
    {
        while (running.load())
        {
            juce::MemoryBlock block;
            {
                const auto lock = hostCall();
                block = saveOnThisThread (format, *instance);
            }
            saved.insert (canonicalOf (block));
            ++saves;
        }
    });

    for (int i = 0; i < 24; ++i)
    {
        {
            const auto lock = hostCall();
            PluginHostSession::restoreState (*instance, variants[i % 2]);
        }
        pumpMessagesFor (5);
    }

    running = false;
    saver.join();

    EXPECT_GT (saves.load(), 0);
    int mixed = 0;
    for (const auto& block : saved)
        if (states.count (block) == 0 && ++mixed <= 2)
            ADD_FAILURE() << "a saved block that is neither state:\n" << block;

    EXPECT_EQ (mixed, 0) << "of " << saved.size() << " different blocks in " << saves.load() << " saves";
}

INSTANTIATE_TEST_SUITE_P (Formats, HostStateThreads, ::testing::Values (BundleFormat::vst3, BundleFormat::lv2), printFormat);
