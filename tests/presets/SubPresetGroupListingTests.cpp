// The group's kept listing with real folders: walked again when a file is added, removed or
// renamed at any depth (or in a pack linked in from elsewhere), not when nothing changed or only a
// file's content did; a listing made right after a change is checked again; and the natural order
// of names, the same as the framework's.

#include "SubPresetTestFixture.h"

#include "presets/ZRTSubPresetGroupListing.h"

#include <fstream>
#include <functional>

#include <unistd.h>

using namespace pellix::test;

namespace
{
/** Gives folders the time of a change made long ago, as packs installed earlier have. */
void settle (std::initializer_list<juce::File> folders)
{
    const auto hourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);

    for (const auto& folder : folders)
        ASSERT_TRUE (folder.setLastModificationTime (hourAgo)) << folder.getFullPathName();
}

/** Rewrites a file in place: the folder that holds it does not change. */
void rewriteInPlace (const juce::File& file, const std::string& text)
{
    std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
    out << text;
}

/** A support folder of its own, a real processor and the actions under test. */
struct ListingRig
{
    static constexpr const char* group = "ZRTPellixNode";

    TemporarySupportFolder supportFolder;
    std::unique_ptr<PellixAudioProcessor> processor = std::make_unique<PellixAudioProcessor>();
    CountingProcessorInterface counting { *processor };
    ZRTSubPresetActions actions { &counting };

    juce::File groupFolder() const
    {
        return supportFolder.getRoot().getChildFile ("Pellix").getChildFile ("SubPresets").getChildFile (group);
    }

    juce::File elsewhere() const { return supportFolder.getRoot().getChildFile ("Elsewhere"); }

    void writeText (const juce::String& relativePath, const juce::String& text) const
    {
        const auto file = groupFolder().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText (text)) << relativePath;
    }

    /** Factory (with Deep inside), User and a pack linked in from outside the group, all written
        an hour ago. */
    void writeTree()
    {
        writeText ("Factory/Pad.xml", "<x/>");
        writeText ("Factory/Deep/Abyss.xml", "<x/>");
        writeText ("User/Mine.xml", "<x/>");
        ASSERT_TRUE (elsewhere().createDirectory());
        ASSERT_TRUE (elsewhere().getChildFile ("Lent.xml").replaceWithText ("<x/>"));
        ASSERT_EQ (::symlink (elsewhere().getFullPathName().toRawUTF8(), groupFolder().getChildFile ("Shared").getFullPathName().toRawUTF8()), 0);

        settle ({ groupFolder(), groupFolder().getChildFile ("Factory"), groupFolder().getChildFile ("Factory/Deep"),
                  groupFolder().getChildFile ("User"), elsewhere() });
    }

    juce::StringArray listed() { return relativePaths (actions._getMasterFileList (group), groupFolder()); }
};
} // namespace

TEST (SubPresetGroupListing, IsWalkedAgainOnlyWhenAFolderInItChanged)
{
    const juce::StringArray before { "Factory/Deep/Abyss.xml", "Factory/Pad.xml", "Shared/Lent.xml", "User/Mine.xml" };

    struct Case
    {
        const char* what;
        std::function<void (ListingRig&)> change;
        bool walksAgain;
        juce::StringArray expected;
    };

    const std::vector<Case> cases {
        { "a file added two levels down",
          [] (ListingRig& t) { t.writeText ("Factory/Deep/Below.xml", "<x/>"); },
          true,
          { "Factory/Deep/Abyss.xml", "Factory/Deep/Below.xml", "Factory/Pad.xml", "Shared/Lent.xml", "User/Mine.xml" } },
        { "a file removed two levels down",
          [] (ListingRig& t) { EXPECT_TRUE (t.groupFolder().getChildFile ("Factory/Deep/Abyss.xml").deleteFile()); },
          true,
          { "Factory/Pad.xml", "Shared/Lent.xml", "User/Mine.xml" } },
        { "a file renamed",
          [] (ListingRig& t)
          {
              const auto pad = t.groupFolder().getChildFile ("Factory/Pad.xml");
              EXPECT_TRUE (pad.moveFileTo (pad.getSiblingFile ("Zed.xml")));
          },
          true,
          { "Factory/Deep/Abyss.xml", "Factory/Zed.xml", "Shared/Lent.xml", "User/Mine.xml" } },
        { "a folder added with a file in it",
          [] (ListingRig& t) { t.writeText ("Factory/Deep/Deeper/Low.xml", "<x/>"); },
          true,
          { "Factory/Deep/Abyss.xml", "Factory/Deep/Deeper/Low.xml", "Factory/Pad.xml", "Shared/Lent.xml", "User/Mine.xml" } },
        { "a folder removed",
          [] (ListingRig& t) { EXPECT_TRUE (t.groupFolder().getChildFile ("Factory/Deep").deleteRecursively()); },
          true,
          { "Factory/Pad.xml", "Shared/Lent.xml", "User/Mine.xml" } },
        { "a file added to a pack linked in from elsewhere",
          [] (ListingRig& t) { EXPECT_TRUE (t.elsewhere().getChildFile ("More.xml").replaceWithText ("<x/>")); },
          true,
          { "Factory/Deep/Abyss.xml", "Factory/Pad.xml", "Shared/Lent.xml", "Shared/More.xml", "User/Mine.xml" } },
        { "only a file's content changed",
          [] (ListingRig& t) { rewriteInPlace (t.groupFolder().getChildFile ("Factory/Deep/Abyss.xml"), "<y/>"); },
          false,
          before },
    };

    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        ListingRig t;
        t.writeTree();

        EXPECT_EQ (t.listed(), before);
        EXPECT_EQ (t.actions.getGroupWalkCount(), 1);
        EXPECT_EQ (t.listed(), before);
        EXPECT_EQ (t.actions.getGroupWalkCount(), 1) << "walked again with nothing changed";

        each.change (t);

        EXPECT_EQ (t.listed(), each.expected);
        EXPECT_EQ (t.actions.getGroupWalkCount(), each.walksAgain ? 2 : 1);
    }
}

TEST (SubPresetGroupListing, AListingMadeRightAfterAChangeIsCheckedAgainUntilTheFoldersSettle)
{
    ListingRig t;

    // Just written: a file added within the same tick of the folder's clock would not move its
    // time, so such a listing is not kept as it is, even with nothing changed since.
    t.writeText ("Factory/Pad.xml", "<x/>");
    t.writeText ("Factory/Quick.xml", "<x/>");
    EXPECT_EQ (t.listed(), (juce::StringArray { "Factory/Pad.xml", "Factory/Quick.xml" }));
    EXPECT_EQ (t.listed(), (juce::StringArray { "Factory/Pad.xml", "Factory/Quick.xml" }));
    EXPECT_EQ (t.actions.getGroupWalkCount(), 2);

    settle ({ t.groupFolder(), t.groupFolder().getChildFile ("Factory") });
    EXPECT_EQ (t.listed(), (juce::StringArray { "Factory/Pad.xml", "Factory/Quick.xml" }));
    EXPECT_EQ (t.actions.getGroupWalkCount(), 3);

    EXPECT_EQ (t.listed(), (juce::StringArray { "Factory/Pad.xml", "Factory/Quick.xml" }));
    EXPECT_EQ (t.actions.getGroupWalkCount(), 3) << "settled folders were walked again";
}

TEST (SubPresetGroupListing, AskedToWalkAgainItReadsTheFoldersAgain)
{
    ListingRig t;
    t.writeText ("Factory/Pad.xml", "<x/>");
    settle ({ t.groupFolder(), t.groupFolder().getChildFile ("Factory") });

    const auto first = t.actions.getGroupListing (ListingRig::group);
    EXPECT_EQ (t.actions.getGroupListing (ListingRig::group), first);
    EXPECT_EQ (t.actions.getGroupWalkCount(), 1);

    const auto again = t.actions.getGroupListing (ListingRig::group, true);
    EXPECT_NE (again, first);
    EXPECT_EQ (t.actions.getGroupWalkCount(), 2);
    EXPECT_EQ (relativePaths (again->getMasterFiles(), t.groupFolder()), juce::StringArray { "Factory/Pad.xml" });
}

//==============================================================================
TEST (SubPresetNaturalOrder, AnswersAsTheFrameworksNaturalComparisonWithoutCase)
{
    // Texts made of the characters the comparison treats apart: digit runs with and without
    // leading zeros, blanks of several kinds, both cases, punctuation, letters beyond ASCII.
    const std::vector<const char*> pieces { "0", "00", "1", "2", "9", "10", "007", "42", " ", "  ", "\t", "a", "A", "b", "B", "z",
                                            "Z", "pad", "PAD", "-", "_", ".", "(",
                                            "\xc3\xa9",     // e acute
                                            "\xc3\x89",     // E acute
                                            "\xc3\x9f",     // sharp s
                                            "\xe2\x80\x83", // em space
                                            "\xc2\xa0",     // no-break space
                                            "\xd9\xa3",     // Arabic-Indic digit three
                                            "x" };
    juce::Random random (20240611);

    const auto makeText = [&]
    {
        juce::String text;
        for (int count = random.nextInt (6); --count >= 0;)
            text += juce::String::fromUTF8 (pieces[(size_t) random.nextInt ((int) pieces.size())]);
        return text;
    };

    const auto sign = [] (int value) { return (value > 0) - (value < 0); };
    int differing = 0;

    for (int pair = 0; pair < 200000; ++pair)
    {
        const auto first = makeText();
        const auto second = random.nextInt (8) == 0 ? first : makeText();
        const auto expected = sign (first.compareNatural (second, false));

        if (sign (ZRTSubPresetGroupListing::compareNaturally (first, second)) != expected && ++differing <= 5)
            ADD_FAILURE() << "\"" << first << "\" against \"" << second << "\": expected " << expected;
    }

    EXPECT_EQ (differing, 0);
}
