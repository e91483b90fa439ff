// The preset library as a processor reads it from its support folder: favourites, tags, packs
// with their "metadata.json", the natural file order and the current preset record.

#include "PresetTestRig.h"

#include "core/ZRTLoggerStream.h"
#include "presets/ZRTDiskPresetFavorites.h"
#include "presets/ZRTDiskPresetTags.h"
#include "presets/ZRTFileNameComparator.h"
#include "presets/ZRTPresetPacks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pellix::test;
using namespace pellix::test::presets;

namespace
{
// Tests how a PellixAudioProcessor reads its preset library: the current preset record and empty
// lists of a fresh instance, favourites from the application folder's "Favorites" file, tags from
// each preset file's Meta element, packs and their types, and the natural file order. Most tests
// fill a TemporarySupportFolder and then build the processor, because the library is read when the
// processor is constructed. The pack test builds the processor first and then calls
// collectPresetPacks, which reads the folder at that point. Log lines are checked by reading the
// log file, and logLinesAfter limits them to what a single call wrote.
juce::File appFolderFile (const char* name)
{
    return ZRTFolderManager::getAppFolder().getChildFile (name);
}

juce::String presetWithMeta (const juce::String& metaElement)
{
    // Wraps the given Meta element, or nothing, in the shape of a preset file: a Pellix root
    // ending with an empty App_State.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Pellix>" + metaElement + "<App_State/></Pellix>\n";
}

/** Log lines written after `before` (the log's length then). */
juce::StringArray logLinesAfter (int before)
{
    // Slices by a character length taken from readLog earlier, so it relies on the log only being
    // appended to in between.
    return juce::StringArray::fromLines (readLog().substring (before));
}
} // namespace

TEST (PresetLibrary, AFreshProcessorHasTheDefaultRecordAndEmptyLists)
{
    // A processor over an empty support folder, so every list it reads is empty.
    ProcessorInFolder instance;
    auto* presets = instance.processor->getPresetManagerInterface();
    ASSERT_NE (presets, nullptr);

    const auto& record = *presets->getCurrentPresetInfo();
    EXPECT_EQ (record.name, "Default");
    EXPECT_EQ (record.uid, "NA");
    EXPECT_EQ (record.path, "");
    EXPECT_EQ (record.pack, "");
    // The record's defaults before any preset is loaded.
    EXPECT_EQ (record.version, "1.3.0");

    EXPECT_TRUE (presets->getPresetFavorites()->favorites.isEmpty());
    EXPECT_TRUE (presets->getPresetTags()->tags.empty());
    EXPECT_NE (presets->getPresetActions(), nullptr);
    EXPECT_NE (presets->getSubPresetActions(), nullptr);
    EXPECT_TRUE (presets->getPresetPacks()->collectPresetPacks().isEmpty());
}

TEST (PresetLibrary, FavouritesAreTheSemicolonSeparatedAbsolutePaths)
{
    struct Case
    {
        const char* text;
        juce::StringArray expectedPaths;
    };

    // Each token between semicolons becomes one entry. A trailing or lone separator gives an empty
    // entry, and a relative token gives an empty file in its place, so positions still match the
    // text.
    const Case cases[] = {
        { "", {} },
        { "/p/a.xml;/p/b.xml;", { "/p/a.xml", "/p/b.xml", "" } },
        { "/p/a.xml", { "/p/a.xml" } },
        { ";;", { "", "", "" } },
        { "/p/with space.xml;/p/\"quoted\".xml", { "/p/with space.xml", "/p/\"quoted\".xml" } },
        // Never resolved against the host's working folder.
        { "relative/a.xml;/p/b.xml", { "", "/p/b.xml" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto favourites = ZRTDiskPresetFavorites::parse (c.text).favorites;
        ASSERT_EQ (favourites.size(), c.expectedPaths.size());

        for (int i = 0; i < favourites.size(); ++i)
            EXPECT_EQ (favourites[i].getFullPathName(), c.expectedPaths[i]);
    }

    // Read from the application folder when the processor is built.
    TemporarySupportFolder folder;
    // Written before the processor is built, because the file is only read then.
    appFolderFile ("Favorites").replaceWithText ("/p/Warm.xml;relative.xml;/p/Cold.xml");
    PellixAudioProcessor processor;
    const auto& favourites = processor.getPresetManagerInterface()->getPresetFavorites()->favorites;
    ASSERT_EQ (favourites.size(), 3);
    EXPECT_EQ (favourites[0].getFullPathName(), "/p/Warm.xml");
    EXPECT_EQ (favourites[1].getFullPathName(), "");
    EXPECT_EQ (favourites[2].getFullPathName(), "/p/Cold.xml");
    // The relative token is counted and quoted in the warning, even though its empty entry is
    // kept.
    EXPECT_TRUE (readLog().contains ("Favorites: ignored 1 entry (1 not absolute), e.g. \"relative.xml\": "));
}

TEST (PresetLibrary, TagsComeFromEachPresetFilesMeta)
{
    struct Case
    {
        const char* fileName;
        juce::String content;
        juce::StringArray expectedTags;
    };

    // Tags are split at semicolons and upper-cased, and a "favorites" tag in any case is dropped.
    // A Meta without a TAGS attribute yields {"ERROR"}; the element name is matched without case,
    // but the attribute name is matched with case. Files with no Meta, with broken or non-XML
    // text, or with a DOCTYPE entity still get an entry with no tags.
    const Case cases[] = {
        { "Warm.xml", presetWithMeta ("<Meta TAGS=\"Warm;favorites;Lead\"/>"), { "WARM", "LEAD" } },
        { "Fav.xml", presetWithMeta ("<Meta TAGS=\"Favorites;FAVORITES\"/>"), {} },
        { "NoTags.xml", presetWithMeta ("<Meta VERSION=\"1.3.0\"/>"), { "ERROR" } },
        { "Empty tags.xml", presetWithMeta ("<Meta TAGS=\"\"/>"), {} },
        { "Lower meta.xml", presetWithMeta ("<meta TAGS=\"soft\"/>"), { "SOFT" } },
        { "Lower attribute.xml", presetWithMeta ("<Meta tags=\"soft\"/>"), { "ERROR" } },
        { "No meta.xml", presetWithMeta (""), {} },
        { "Broken.xml", "<Pellix><Meta TAGS=\"x\"", {} },
        { "Binary.xml", juce::String::fromUTF8 ("\xff\xfe\x00\x01garbage", 12), {} },
        { "Doctype.xml", "<!DOCTYPE a [<!ENTITY x \"&x;\">]><Pellix><Meta TAGS=\"&x;\"/></Pellix>", {} },
    };

    TemporarySupportFolder folder;

    for (const auto& c : cases)
        writePresetFile ("Factory", c.fileName, c.content);

    // File names on this system are case-sensitive: two files, two entries.
    writePresetFile ("Factory", "Case.xml", presetWithMeta ("<Meta TAGS=\"upper\"/>"));
    writePresetFile ("Factory", "case.xml", presetWithMeta ("<Meta TAGS=\"lower\"/>"));
    // A preset two folders down, to show that the scan goes into nested folders.
    writePresetFile ("Other/Nested", "Deep.xml", presetWithMeta ("<Meta TAGS=\"deep\"/>"));

    PellixAudioProcessor processor;
    const auto& tags = processor.getPresetManagerInterface()->getPresetTags()->tags;
    const auto factory = ZRTFolderManager::getPresetsFolder().getChildFile ("Factory");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        // Uses find rather than at, so a file the scan skipped fails the ASSERT below instead of
        // throwing.
        const auto found = tags.find (factory.getChildFile (c.fileName));
        ASSERT_NE (found, tags.end());
        EXPECT_EQ (found->second, c.expectedTags) << found->second.joinIntoString (";");
    }

    EXPECT_EQ (tags.at (factory.getChildFile ("Case.xml")), juce::StringArray { "UPPER" });
    EXPECT_EQ (tags.at (factory.getChildFile ("case.xml")), juce::StringArray { "LOWER" });
    EXPECT_EQ (tags.at (ZRTFolderManager::getPresetsFolder().getChildFile ("Other/Nested/Deep.xml")), juce::StringArray { "DEEP" });
    // Every case plus Case.xml, case.xml and Deep.xml, and nothing more.
    EXPECT_EQ (tags.size(), std::size (cases) + 3);
}

TEST (PresetLibrary, PacksListUserFirstWithTheTypeTheirMetadataNames)
{
    struct Case
    {
        const char* pack;
        const char* metadata; // nullptr: no metadata.json
        int expectedType;
        const char* expectedLogLine; // nullptr: none
    };

    // The expected type numbers are user 0, list 1, factory 2, artist 3 and expansion 4. Names are
    // matched with case, so "Factory" falls back to 0, and extra keys such as "name" are ignored.
    // Missing, unreadable or malformed metadata also gives 0, each with one log line.
    const Case cases[] = {
        { "Ambient", "{\"type\": \"factory\"}", 2, nullptr },
        { "Bright", nullptr, 0, "[DEBUG] Did not get metadata.json from pack directory: " },
        { "Crisp", "{\"type\": \"user\"}", 0, nullptr },
        { "Dusty", "{\"type\": \"list\", \"name\": \"ignored\"}", 1, nullptr },
        { "Eerie", "{\"type\": \"artist\"}", 3, nullptr },
        { "Fizz", "{\"type\": \"expansion\"}", 4, nullptr },
        { "Glassy", "{\"type\": \"Factory\"}", 0, "[WARN ] Got unexpected pack type name: Factory" },
        { "Hollow", "{\"type\": 2}", 0, "[ERROR] Pack metadata json structure error" },
        { "Icy", "[\"factory\"]", 0, "[ERROR] Pack metadata json structure error" },
        { "Jangly", "{}", 0, "[ERROR] Pack metadata json structure error" },
        { "Keen", "{\"type\": null}", 0, "[ERROR] Pack metadata json structure error" },
        { "Lush", "{\"type\": \"factory\"", 0, "[ERROR] Pack metadata json parse failure" },
        { "Mellow", "", 0, "[ERROR] Pack metadata json parse failure" },
        { "Noisy", "\xff\xfe{", 0, "[ERROR] Pack metadata json parse failure" },
        { "Piped", nullptr, 0, "[ERROR] Pack metadata json parse failure" },
        { "User", "{\"type\": \"artist\"}", 3, nullptr },
        { "Wide 10", nullptr, 0, nullptr },
        { "Wide 2", nullptr, 0, nullptr },
    };

    ProcessorInFolder instance;
    // At Trace level, so the DEBUG line for a pack without metadata is written and can be counted.
    instance.processor->getLogger()->setLogLevel (ZRTLogLevel::Trace);

    for (const auto& c : cases)
    {
        auto folder = ZRTFolderManager::getPresetsFolder().getChildFile (c.pack);
        folder.createDirectory();
        // Each pack folder gets one preset, which the checks below expect to be the pack's only
        // file.
        folder.getChildFile ("One.xml").replaceWithText (presetWithMeta ("<Meta/>"));

        if (c.metadata != nullptr)
            folder.getChildFile ("metadata.json").replaceWithText (c.metadata);
    }

    // A "metadata.json" that is a folder counts as missing.
    ZRTFolderManager::getPresetsFolder().getChildFile ("Wide 10").getChildFile ("metadata.json").createDirectory();
    // One that is a named pipe would block a plain read for ever: it cannot be read.
    ASSERT_EQ (::mkfifo (ZRTFolderManager::getPresetsFolder().getChildFile ("Piped").getChildFile ("metadata.json")
                             .getFullPathName().toRawUTF8(), 0644), 0);

    // The log's length before collecting, so that only the lines collectPresetPacks writes are
    // examined.
    const auto logLength = readLog().length();
    const auto packs = instance.processor->getPresetManagerInterface()->getPresetPacks()->collectPresetPacks();
    const auto lines = logLinesAfter (logLength);

    ASSERT_EQ (packs.size(), static_cast<int> (std::size (cases)));
    // The pack named "User" comes first, and the rest follow by name in natural order.
    EXPECT_EQ (packs[0].name, "User");
    EXPECT_EQ (packs[1].name, "Ambient");
    EXPECT_EQ (packs[packs.size() - 2].name, "Wide 2") << "natural order: 2 before 10";
    EXPECT_EQ (packs[packs.size() - 1].name, "Wide 10");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pack);
        const auto* pack = std::find_if (packs.begin(), packs.end(), [&] (const auto& p) { return p.name == c.pack; });
        ASSERT_NE (pack, packs.end());
        EXPECT_EQ (pack->type, c.expectedType);
        EXPECT_EQ (pack->path, ZRTFolderManager::getPresetsFolder().getChildFile (c.pack).getFullPathName());
        EXPECT_EQ (pack->files.size(), 1);

        if (c.expectedLogLine != nullptr)
        {
            auto expected = juce::String (c.expectedLogLine);
            // A line ending in ": " is the missing-metadata message, which goes on to name the
            // pack's full path.
            if (expected.endsWith (": "))
                expected += pack->path;

            EXPECT_TRUE (std::any_of (lines.begin(), lines.end(), [&] (const auto& line) { return line.endsWith (expected); }))
                << expected << "\n" << lines.joinIntoString ("\n");
        }
    }

    // One line per pack with a problem or without metadata, nothing more.
    juce::StringArray packProblems;
    for (const auto& line : lines)
        if (line.contains ("metadata") || line.contains ("Pack ") || line.contains ("pack type"))
            packProblems.add (line.fromFirstOccurrenceOf ("] ", false, false).fromFirstOccurrenceOf ("] ", false, false));

    // Twelve lines in all. Bright, Wide 10 and Wide 2 lack usable metadata, Glassy has an unknown
    // type, four packs have the wrong structure and four do not parse. The six packs with a known
    // type write nothing.
    EXPECT_EQ (packProblems.size(), 12) << packProblems.joinIntoString ("\n");
}

TEST (PresetLibrary, PackTypeParsingNeverThrows)
{
    // Texts of the wrong JSON shape, duplicated keys, an escaped zero character, deep nesting and
    // trailing text; each must come back as one of the five known types.
    const char* texts[] = { "", "null", "0", "\"factory\"", "{\"type\": [\"factory\"]}", "{\"type\": {\"a\": 1}}",
                            "{\"type\": \"factory\", \"type\": \"user\"}", "{\"type\": \"f\\u0000actory\"}",
                            "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
                            "{\"type\": \"factory\"} trailing" };

    // A stream built with nullptr; the test checks only the returned types, not anything written
    // to it.
    ZRTLoggerStream log (nullptr);

    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        const auto type = ZRTPresetPacks::parsePackType (text, log);
        EXPECT_GE (type, 0);
        EXPECT_LT (type, 5);
    }

    // A well-formed text still gives its real type, so the range checks above cannot be passed by
    // always answering 0.
    EXPECT_EQ (ZRTPresetPacks::parsePackType ("{\"type\": \"expansion\"}", log), 4);
}

TEST (PresetLibrary, FilesSortNaturallyWithoutCase)
{
    juce::Array<juce::File> files { juce::File ("/p/Pad 10.xml"), juce::File ("/p/pad 2.xml"), juce::File ("/p/Pad 1.xml"),
                                    juce::File ("/p/alpha.xml") };
    ZRTFileNameComparator comparator;
    // Sorted by file name alone, ignoring case and comparing runs of digits as numbers, so 2 comes
    // before 10.
    files.sort (comparator);

    EXPECT_EQ (files[0].getFileName(), "alpha.xml");
    EXPECT_EQ (files[1].getFileName(), "Pad 1.xml");
    EXPECT_EQ (files[2].getFileName(), "pad 2.xml");
    EXPECT_EQ (files[3].getFileName(), "Pad 10.xml");
    // Folders take no part: "/a" and "/b" differ, yet only the names decide, and names that are
    // equal except for case compare as equal.
    EXPECT_LT (ZRTFileNameComparator::compareElements (juce::File ("/a/x 2.xml"), juce::File ("/b/X 10.xml")), 0);
    EXPECT_EQ (ZRTFileNameComparator::compareElements (juce::File ("/a/Same.xml"), juce::File ("/b/same.xml")), 0);
}
