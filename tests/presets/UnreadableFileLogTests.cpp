// What the log says of a file or state that is not XML, through every reader of the guarded XML
// reader a user's files reach: a sub-preset, a preset file, the settings file and the host's
// state. Each line names the reason, never an empty "()".

#include "PresetTestRig.h"

#include "presets/ZRTSubPresetActions.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

using namespace pellix::test;
using namespace pellix::test::presets;

namespace
{
/** Writes `bytes` as `file` (folders made as needed), also when there are none. */
void writeBytes (const juce::File& file, const std::string& bytes)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.deleteFile());
    // The framework deletes a file it is asked to fill with nothing.
    ASSERT_TRUE (bytes.empty() ? file.create().wasOk() : file.replaceWithData (bytes.data(), bytes.size()));
}

/** The host's state block around `bytes`, its length field naming at least one byte. */
juce::MemoryBlock stateBlockOf (const std::string& bytes)
{
    juce::MemoryOutputStream out;
    out.writeInt (static_cast<int> (ZRTProcessorStateChunk::MAGIC));
    out.writeInt (juce::jmax (1, static_cast<int> (bytes.size())));
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace

TEST (UnreadableFileLog, EveryReaderNamesWhyItCouldNotReadTheFile)
{
    struct Case
    {
        const char* label;
        std::string bytes;
        juce::String fileReason;  // read as a file
        juce::String stateReason; // read as the host's state
    };

    const Case cases[] = {
        { "empty", "", "empty file", "empty text" },
        { "white space only", " \r\n\t ", "white space only", "empty text" },
        { "a byte-order mark only", "\xef\xbb\xbf", "empty file", "empty text" },
        { "a form feed and a line feed", "\f\n", "white space only", "empty text" },
        { "binary data from a zero byte on", std::string ("\0\x9f\x01\xff<a/>", 8), "not XML (a zero byte before any text)", "empty text" },
        { "binary data without a zero byte", "\xff\xfe\x80\x81\xc0", "not XML (no element found)", "not XML (no element found)" },
        { "words without an element", "just some words", "not XML (no element found)", "not XML (no element found)" },
        { "a declaration and a comment only", "<?xml version=\"1.0\"?>\n<!-- nothing -->", "not XML (no element found)",
          "not XML (no element found)" },
        { "cut off inside a tag", "<?xml version=\"1.0\"?>\n<ZRTPellixNode><Node_Properties", "not XML (unmatched tags)",
          "not XML (unmatched tags)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TemporarySupportFolder folder;

        // Read when the instance starts.
        const auto settings = ZRTFolderManager::getRootFolder().getChildFile ("Pellix").getChildFile ("global.settings");
        writeBytes (settings, c.bytes);
        PellixAudioProcessor processor;

        auto& subPresets = *processor.getPresetManagerInterface()->getSubPresetActions();
        const auto subPreset = ZRTFolderManager::getSubPresetsFolder ("Pellix").getChildFile ("Factory/Unreadable.xml");
        writeBytes (subPreset, c.bytes);
        juce::String error;
        EXPECT_EQ (subPresets.tryLoadSubPreset (subPreset, subPresets.getStandardSubPresetLoadFunction (3), "Pellix", false, error),
                   ZRTSubPresetActions::LoadOutcome::unreadable);
        EXPECT_EQ (error, c.fileReason);

        const auto preset = ZRTFolderManager::getPresetsFolder().getChildFile ("Factory/Unreadable.xml");
        writeBytes (preset, c.bytes);
        processor.getPresetManagerInterface()->getPresetActions()->loadDiskBasedPresetFile (preset, "Factory");

        const auto state = stateBlockOf (c.bytes);
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

        const auto log = readLog();
        const juce::String lines[] {
            "Failed to parse global.settings file. path=" + settings.getFullPathName() + " (" + c.fileReason + ")",
            "Sub-preset not loaded: " + c.fileReason + ": " + subPreset.getFullPathName(),
            "Preset file not loaded (" + c.fileReason + "): " + preset.getFullPathName(),
            "Host state not restored: " + c.stateReason,
        };

        for (const auto& line : lines)
            EXPECT_EQ (countLinesContaining (log, "] " + line), 1) << line << "\n" << log;

        EXPECT_FALSE (log.contains ("()")) << log;
    }
}
