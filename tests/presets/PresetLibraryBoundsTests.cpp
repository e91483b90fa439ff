// The preset library's reading of what users put on disk by the megabyte: a favourites file of
// a million tokens, a preset file of many megabytes reached through twenty links, folders with
// more bytes or files than any library holds. Every instance reads them when it is built, so the
// work and the log stay bounded whatever the folder holds.

#include "PresetTestRig.h"

#include "presets/ZRTDiskPresetFavorites.h"
#include "presets/ZRTDiskPresetTags.h"
#include "support/HostileFiles.h"
#include "support/LargePresetFiles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace pellix::test;
using namespace pellix::test::presets;

namespace
{
// Checks that the preset library's favourites and its tag scan stop at fixed bounds whatever the
// user's files hold. Favourites are parsed directly through ZRTDiskPresetFavorites::parse, or read
// from the application folder when a PellixAudioProcessor is built. Tags are read from the presets
// folder by that same construction and inspected through tagsOf. Each test fills a temporary
// support folder first and then builds the processor. It then checks the counts in the parsed
// result and the single warning line the log gained, and uses stamp to show that the files read
// were left unwritten.
juce::String smallPreset (const juce::String& tags)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Pellix><Meta TAGS=\"" + tags + "\"/><App_State/></Pellix>\n";
}

/** The log lines that contain `text`. */
juce::StringArray logLinesWith (const juce::String& text)
{
    juce::StringArray found;

    for (const auto& line : juce::StringArray::fromLines (readLog()))
        if (line.contains (text))
            found.add (line);

    return found;
}

/** A file's size and modification time, to show that nothing wrote to it. */
juce::String stamp (const juce::File& file)
{
    // Size and time in milliseconds joined as one text, so a single EXPECT_EQ compares both and
    // prints both when it fails.
    return juce::String (file.getSize()) + "@" + juce::String (file.getLastModificationTime().toMilliseconds());
}

const ZRTDiskPresetTags& tagsOf (PellixAudioProcessor& processor)
{
    return *processor.getPresetManagerInterface()->getPresetTags();
}
} // namespace

TEST (PresetLibraryBounds, FavouritesStopAtTheirBoundAndNameWhatTheyIgnored)
{
    // The most favourites kept; the log line checked in the next test names it as 10000.
    constexpr auto bound = ZRTDiskPresetFavorites::maxEntries;

    // Builds `count` distinct absolute paths numbered from `first`, so pathList (0, bound) fills
    // the list exactly and pathList (bound, 3) gives three that overflow it.
    const auto pathList = [] (int first, int count)
    {
        juce::StringArray paths;

        for (int i = first; i < first + count; ++i)
            paths.add ("/home/user/Presets/Pack/Preset " + juce::String (i) + ".xml");

        return paths;
    };

    struct Case
    {
        const char* name;
        juce::String text;
        juce::StringArray expectedFirstPaths; // the entries from the start, in order
        int expectedSize;
        // Tokens that are not absolute paths; they stay in `favorites` as empty files, which keeps
        // later entries at their positions.
        int expectedNotAbsolute;
        // Tokens that come after the list already holds `bound` entries; these are counted but not
        // kept.
        int expectedPast;
        // The ignored tokens quoted for the log: at most two, each distinct token once, cut to
        // maxExampleLength characters with "..." appended, and a line break turned into a space.
        juce::StringArray expectedExamples;
    };

    const auto full = pathList (0, bound);
    const auto beyond = pathList (bound, 3);
    // Far longer than any example may quote, to show that the example is cut rather than copied
    // whole.
    const auto longToken = juce::String::repeatedString ("x", 1000000);
    // Four-byte characters after one byte: cut at a byte count, the text would end in part of one.
    const auto notes = "a" + juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb5"), 150);

    // In the third case, "rel;/p/a.xml;rel;other;rel" keeps five entries, four of them empty for
    // the relative tokens, counts none past the bound, and quotes "rel" and "other" once each. In
    // the first case, the empty token after the trailing separator adds neither an entry nor a
    // count when the list is already at the bound.
    const std::vector<Case> cases {
        { "a user's long list, at the bound, with a trailing separator", full.joinIntoString (";") + ";", full, bound, 0, 0, {} },
        { "three paths past the bound", full.joinIntoString (";") + ";" + beyond.joinIntoString (";"), full, bound, 0, 3,
          { beyond[0], beyond[1] } },
        { "repeated tokens that are not absolute paths", "rel;/p/a.xml;rel;other;rel", { "", "/p/a.xml", "", "", "" }, 5, 4, 0,
          { "rel", "other" } },
        { "a token of a million characters", longToken + ";/p/a.xml", { "", "/p/a.xml" }, 2, 1, 0,
          { juce::String::repeatedString ("x", ZRTDiskPresetFavorites::maxExampleLength) + "..." } },
        { "a token over two lines", "line\nbreak", { "" }, 1, 1, 0, { "line break" } },
        { "a token of four-byte characters", notes, { "" }, 1, 1, 0,
          { notes.substring (0, ZRTDiskPresetFavorites::maxExampleLength) + "..." } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Parsed on its own, with no file or log, so only the returned counts and examples are
        // checked.
        const auto parsed = ZRTDiskPresetFavorites::parse (c.text);
        // ASSERT rather than EXPECT, because the loop below indexes `favorites` and needs the size
        // to be right first.
        ASSERT_EQ (parsed.favorites.size(), c.expectedSize);

        for (int i = 0; i < c.expectedFirstPaths.size(); ++i)
            ASSERT_EQ (parsed.favorites[i].getFullPathName(), c.expectedFirstPaths[i]) << "entry " << i;

        EXPECT_EQ (parsed.notAbsolute, c.expectedNotAbsolute);
        EXPECT_EQ (parsed.pastMaxEntries, c.expectedPast);
        EXPECT_EQ (parsed.examples, c.expectedExamples);
    }
}

TEST (PresetLibraryBounds, AMillionIgnoredFavouritesCostOneShortLogLine)
{
    TemporarySupportFolder folder;

    // The user's own favourites first: they stay, whole and in order.
    juce::StringArray own;

    for (int i = 0; i < 500; ++i)
        own.add ("/home/user/Presets/Pack/Preset " + juce::String (i) + ".xml");

    const auto file = ZRTFolderManager::getAppFolder().getChildFile (ZRTDiskPresetFavorites::FILE_NAME);
    // The 500 own paths, then the favourites repeatedFavorites builds from "a"; the log line below
    // counts a million of them.
    ASSERT_TRUE (file.replaceWithText (own.joinIntoString (";") + ";" + repeatedFavorites ("a", 1000000)));
    // Confirms that the file is really past two million bytes before the processor reads it.
    ASSERT_GT (file.getSize(), 2000000);

    // Building the processor is what reads the favourites file.
    PellixAudioProcessor processor;
    const auto& favourites = processor.getPresetManagerInterface()->getPresetFavorites()->favorites;

    // 500 own paths plus 9500 "a" tokens fill the 10000 entries, the 9500 as empty entries because
    // they are not absolute. The other 990500 are past the bound, so the log counts 9500 + 990500
    // = 1000000 ignored.
    ASSERT_EQ (favourites.size(), ZRTDiskPresetFavorites::maxEntries);

    for (int i = 0; i < favourites.size(); ++i)
        ASSERT_EQ (favourites[i].getFullPathName(), i < own.size() ? own[i] : juce::String()) << "entry " << i;

    // Gathers every favourites message, so one line per ignored token would show up as a count
    // above one.
    const auto lines = logLinesWith ("Favorites");
    ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n").substring (0, 2000);
    // The single line stays under a kilobyte however many tokens were ignored.
    EXPECT_LT (lines[0].getNumBytesAsUTF8(), 1024u);
    EXPECT_TRUE (lines[0].contains ("[WARN ] Favorites: ignored 1000000 entries (9500 not absolute, 990500 past the first 10000), e.g. \"a\": "
                                    + file.getFullPathName()))
        << lines[0];
}

TEST (PresetLibraryBounds, ABigPresetFileAndTwentyLinksToItAreNotReadForTags)
{
    // The big file lies outside the support folder, as a user's download would.
    TemporaryFolder outside ("pellix-outside");
    const auto huge = outside.file ("Huge.xml");
    ASSERT_TRUE (writeLargePreset (huge, 16462643, "Big;Warm"));
    const auto hugeBefore = stamp (huge);

    TemporarySupportFolder support;
    const auto pack = ZRTFolderManager::getPresetsFolder().getChildFile ("Pack");
    // A small preset beside the large ones, to show that the scan goes on past the files it
    // refuses.
    writePresetFile ("Pack", "Lead.xml", smallPreset ("Warm"));

    // Either side of the bound: the file at it is read, the one past it is not.
    const auto atBound = pack.getChildFile ("At bound.xml");
    const auto pastBound = pack.getChildFile ("Past bound.xml");
    // One file at exactly maxFileBytes and one 100 bytes over; the ASSERTs confirm that the sizes
    // writeLargePreset produced fall on either side of the bound.
    ASSERT_TRUE (writeLargePreset (atBound, ZRTDiskPresetTags::maxFileBytes, "Edge"));
    ASSERT_TRUE (writeLargePreset (pastBound, ZRTDiskPresetTags::maxFileBytes + 100, "Edge"));
    ASSERT_LE (atBound.getSize(), ZRTDiskPresetTags::maxFileBytes);
    ASSERT_GT (pastBound.getSize(), ZRTDiskPresetTags::maxFileBytes);

    // Each link is counted as a file of its own and refused because of its target's size.
    for (int i = 1; i <= 20; ++i)
        ASSERT_TRUE (makeSymbolicLink (pack.getChildFile ("Link " + juce::String (i) + ".xml"), huge.getFullPathName()));

    PellixAudioProcessor processor;
    const auto& tags = tagsOf (processor);

    // Only the two small enough files were read.
    EXPECT_EQ (tags.scanned.bytes, pack.getChildFile ("Lead.xml").getSize() + atBound.getSize());
    // 23 files are seen: Lead, At bound, Past bound and the 20 links. Of these, 21 are oversized:
    // Past bound and every link.
    EXPECT_EQ (tags.scanned.files, 23);
    EXPECT_EQ (tags.scanned.oversized, 21);
    // Refusing files does not end the scan; only the scan bounds in the next test do.
    EXPECT_FALSE (tags.scanned.stopped);

    EXPECT_EQ (tags.tags.at (pack.getChildFile ("Lead.xml")), juce::StringArray { "WARM" });
    EXPECT_EQ (tags.tags.at (atBound), juce::StringArray { "EDGE" });
    // A refused file still gets an entry with no tags, rather than being left out.
    EXPECT_EQ (tags.tags.at (pastBound), juce::StringArray());

    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ (tags.tags.at (pack.getChildFile ("Link " + juce::String (i) + ".xml")), juce::StringArray()) << i;

    const auto lines = logLinesWith ("Preset tags");
    ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
    // The examples are the first two refused files in name order, since "Link 1" and "Link 2" sort
    // before "Past bound".
    EXPECT_TRUE (lines[0].contains ("[WARN ] Preset tags: 21 files larger than 262144 bytes not read for tags, e.g. "
                                    + pack.getChildFile ("Link 1.xml").getFullPathName() + ", "
                                    + pack.getChildFile ("Link 2.xml").getFullPathName()))
        << lines[0];

    // Reading for tags did not write to the target, and the check below shows the links are still
    // links to it.
    EXPECT_EQ (stamp (huge), hugeBefore);

    for (int i = 1; i <= 20; ++i)
        EXPECT_TRUE (isSymbolicLinkTo (pack.getChildFile ("Link " + juce::String (i) + ".xml"), huge.getFullPathName())) << i;
}

TEST (PresetLibraryBounds, TheScanEndsAtItsBoundOfBytesOrFilesWithOneWarning)
{
    struct Case
    {
        const char* name;
        juce::int64 targetBytes;
        int links;
    };

    // Each link is read, and counted, on its own.
    const auto nearBound = ZRTDiskPresetTags::maxFileBytes - 1000;
    const std::vector<Case> cases {
        { "links to a file just small enough to read", nearBound, static_cast<int> (ZRTDiskPresetTags::maxScanBytes / nearBound) + 5 },
        { "more links to a small preset than the scan takes", 0, ZRTDiskPresetTags::maxScanFiles + 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder outside ("pellix-outside");
        const auto target = outside.file ("Target.xml");
        // A positive size asks writeLargePreset for a big target. Zero writes a small preset
        // instead, so the file bound is reached before the byte bound.
        ASSERT_TRUE (c.targetBytes > 0 ? writeLargePreset (target, c.targetBytes, "Linked")
                                       : target.replaceWithText (smallPreset ("Linked")));
        const auto targetBefore = stamp (target);

        TemporarySupportFolder support;
        const auto pack = ZRTFolderManager::getPresetsFolder().getChildFile ("Pack");
        // A second pack whose name sorts after "Pack", to show that the scan stops there too and
        // not only within the first pack.
        const auto second = ZRTFolderManager::getPresetsFolder().getChildFile ("Second");
        ASSERT_TRUE (pack.createDirectory());
        ASSERT_TRUE (second.createDirectory());

        for (int i = 1; i <= c.links; ++i)
            ASSERT_TRUE (makeSymbolicLink (pack.getChildFile ("Link " + juce::String (i) + ".xml"), target.getFullPathName()));

        writePresetFile ("Second", "Lead.xml", smallPreset ("Warm"));

        PellixAudioProcessor processor;
        const auto& tags = tagsOf (processor);
        // The number of links read before a bound is reached: whole targets that fit in
        // maxScanBytes, or maxScanFiles for the small target. In the second case 10005 links are
        // made and 10000 are read.
        const auto expectedEntries = c.targetBytes > 0 ? static_cast<int> (ZRTDiskPresetTags::maxScanBytes / target.getSize())
                                                       : ZRTDiskPresetTags::maxScanFiles;

        EXPECT_TRUE (tags.scanned.stopped);
        EXPECT_LE (tags.scanned.bytes, ZRTDiskPresetTags::maxScanBytes);
        EXPECT_LE (tags.scanned.files, ZRTDiskPresetTags::maxScanFiles);
        // Each link adds its target's full size, so the byte count is a whole multiple of that
        // size.
        EXPECT_EQ (tags.scanned.bytes, expectedEntries * target.getSize());
        ASSERT_EQ (static_cast<int> (tags.tags.size()), expectedEntries);

        // The first links in name order, each with the target's tags; none after, nor later packs.
        const auto lastRead = pack.getChildFile ("Link " + juce::String (expectedEntries) + ".xml");
        const auto firstNotRead = pack.getChildFile ("Link " + juce::String (expectedEntries + 1) + ".xml");
        EXPECT_EQ (tags.tags.at (lastRead), juce::StringArray { "LINKED" });
        // The link just past the bound and the later pack get no entry at all, unlike refused
        // oversized files, which keep an empty one.
        EXPECT_EQ (tags.tags.count (firstNotRead), 0u);
        EXPECT_EQ (tags.tags.count (second.getChildFile ("Lead.xml")), 0u);

        const auto lines = logLinesWith ("Preset tags");
        ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n").substring (0, 2000);
        // The warning names both bounds, the counts reached and the first file left unread.
        EXPECT_TRUE (lines[0].contains ("[WARN ] Preset tags: scan ended at its bound of 10000 files or 33554432 bytes, after "
                                        + juce::String (expectedEntries) + " files and " + juce::String (tags.scanned.bytes)
                                        + " bytes; no tags from " + firstNotRead.getFullPathName() + " on"))
            << lines[0];

        EXPECT_EQ (stamp (target), targetBefore);
    }
}
