// Preset folders as a user's disk may hold them: links that lead back up the tree, which once
// made the recursive walk repeat itself without end, and named pipes where preset or favourites
// files belong, which once blocked the open for ever. Each case runs in a forked child, so a hang
// fails the test instead of stalling the run.

#include "core/ZRTFolderManager.h"
#include "presets/ZRTDiskPresetFavorites.h"
#include "presets/ZRTDiskPresetTags.h"
#include "support/ForkedChild.h"
#include "support/HostileFiles.h"
#include "support/TestSupportFolder.h"

#include <gtest/gtest.h>

using namespace pellix::test;

namespace
{
const juce::String presetText { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Pellix><Meta TAGS=\"Warm\"/><App_State/></Pellix>\n" };

/** Writes the paths `list` returns, one a line, to `report`; the child's answer to the test. */
int reportPaths (const juce::Array<juce::File>& list, const juce::File& report)
{
    juce::StringArray lines;

    for (const auto& file : list)
        lines.add (file.getFullPathName());

    return report.replaceWithText (lines.joinIntoString ("\n"), false, false, "\n") ? 0 : 1;
}
} // namespace

TEST (HostilePresetFolders, LinksBackUpTheTreeAreNotFollowedAndEveryPresetIsListed)
{
    struct Case
    {
        const char* name;
        // Links made inside the pack: name, link text.
        std::vector<std::pair<const char*, const char*>> links;
    };

    const std::vector<Case> cases {
        { "two links to the pack itself", { { "a", "." }, { "b", "." } } },
        { "links to the pack from a sub-folder", { { "Sub/up", ".." }, { "Sub/again", "../Sub" }, { "c", "." } } },
        // A link to a link to the pack: the walk must know folders by what they are, not by path.
        { "chained links", { { "d", "e" }, { "e", "." }, { "f", "e" }, { "Sub/g", "../d" } } },
    };

    for (const auto& c : cases)
    {
        TemporarySupportFolder support;
        const auto pack = ZRTFolderManager::getPresetsFolder().getChildFile ("Pack");
        const auto shared = ZRTFolderManager::getPresetsFolder().getChildFile ("Shared");
        ASSERT_TRUE (pack.getChildFile ("Sub").createDirectory());
        ASSERT_TRUE (shared.createDirectory());
        ASSERT_TRUE (pack.getChildFile ("Lead.xml").replaceWithText (presetText));
        ASSERT_TRUE (pack.getChildFile ("Sub/Pad.xml").replaceWithText (presetText));
        ASSERT_TRUE (shared.getChildFile ("Bass.xml").replaceWithText (presetText));
        // A link out of the pack is a user's way of sharing presets between packs: followed.
        ASSERT_TRUE (makeSymbolicLink (pack.getChildFile ("Linked"), "../Shared"));

        for (const auto& [name, target] : c.links)
            ASSERT_TRUE (makeSymbolicLink (pack.getChildFile (name), target)) << c.name;

        const auto report = support.getRoot().getChildFile ("report.txt");
        const auto outcome = runInForkedChild ([&]
        {
            // The tag scan is what a processor's construction runs over every pack.
            const ZRTDiskPresetTags tags (nullptr);
            return tags.tags.size() == 4 ? reportPaths (ZRTFolderManager::getPresetsForFolder (pack), report) : 2;
        });

        ASSERT_TRUE (outcome.finished) << c.name << ": the walk did not end";
        ASSERT_EQ (outcome.exitCode, 0) << c.name;

        // In natural file-name order, each once.
        const juce::StringArray expected { pack.getChildFile ("Linked/Bass.xml").getFullPathName(),
                                           pack.getChildFile ("Lead.xml").getFullPathName(),
                                           pack.getChildFile ("Sub/Pad.xml").getFullPathName() };
        EXPECT_EQ (report.loadFileAsString(), expected.joinIntoString ("\n")) << c.name;

        // Nothing in the folder was touched.
        for (const auto& [name, target] : c.links)
            EXPECT_TRUE (isSymbolicLinkTo (pack.getChildFile (name), target)) << c.name << ": " << name;
    }
}

TEST (HostilePresetFolders, LinksBetweenSiblingFoldersListEachPresetOnce)
{
    // Every level links twice to the next, and the last back to the first: a walk that only
    // refuses to enter folders on its own way down still lists 2^levels paths.
    TemporarySupportFolder support;
    const auto pack = ZRTFolderManager::getPresetsFolder().getChildFile ("Pack");
    constexpr int levels = 40;
    juce::StringArray expected;

    for (int i = 0; i < levels; ++i)
    {
        const auto level = pack.getChildFile ("L" + juce::String (i));
        const auto preset = level.getChildFile ("P" + juce::String (i) + ".xml");
        ASSERT_TRUE (level.createDirectory());
        ASSERT_TRUE (preset.replaceWithText (presetText));
        expected.add (preset.getFullPathName());

        const auto next = "../L" + juce::String ((i + 1) % levels);
        ASSERT_TRUE (makeSymbolicLink (level.getChildFile ("x"), next));
        ASSERT_TRUE (makeSymbolicLink (level.getChildFile ("y"), next));
    }

    const auto report = support.getRoot().getChildFile ("report.txt");
    const auto outcome = runInForkedChild ([&] { return reportPaths (ZRTFolderManager::getPresetsForFolder (pack), report); });

    ASSERT_TRUE (outcome.finished) << "the walk did not end";
    ASSERT_EQ (outcome.exitCode, 0);

    // Each preset under its real path, once, in natural name order.
    expected.sortNatural();
    EXPECT_EQ (report.loadFileAsString(), expected.joinIntoString ("\n"));
}

TEST (HostilePresetFolders, NamedPipesInPlaceOfFilesAreSkippedAndLeftAlone)
{
    TemporarySupportFolder support;
    const auto pack = ZRTFolderManager::getPresetsFolder().getChildFile ("Pack");
    ASSERT_TRUE (pack.createDirectory());
    ASSERT_TRUE (pack.getChildFile ("Lead.xml").replaceWithText (presetText));

    const auto presetPipe = pack.getChildFile ("Pipe.xml");
    const auto favouritesPipe = ZRTFolderManager::getAppFolder().getChildFile (ZRTDiskPresetFavorites::FILE_NAME);
    ASSERT_TRUE (makeNamedPipe (presetPipe));
    ASSERT_TRUE (makeNamedPipe (favouritesPipe));

    const auto outcome = runInForkedChild ([&]
    {
        const ZRTDiskPresetFavorites favourites (nullptr);
        const ZRTDiskPresetTags tags (nullptr);

        if (! favourites.favorites.isEmpty())
            return 2;

        // The pipe is listed (it is named like a preset) but has no tags; the real preset has.
        const auto pipeTags = tags.tags.find (presetPipe);
        const auto leadTags = tags.tags.find (pack.getChildFile ("Lead.xml"));

        if (pipeTags == tags.tags.end() || ! pipeTags->second.isEmpty())
            return 3;

        return leadTags != tags.tags.end() && leadTags->second == juce::StringArray { "WARM" } ? 0 : 4;
    });

    ASSERT_TRUE (outcome.finished) << "reading a named pipe blocked";
    EXPECT_EQ (outcome.exitCode, 0);
    EXPECT_TRUE (isNamedPipe (presetPipe));
    EXPECT_TRUE (isNamedPipe (favouritesPipe));
}
