// The regular-file reader and the log's append, on what a user's folder may hold in a file's
// place: links (to a file elsewhere, to a device, to nothing), named pipes and huge files. None
// of them may block, fill memory, or lead a write or a read outside.
#include "platform/ZRTRegularFile.h"
#include "support/HostileFiles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace pellix::test;
using ZRTRegularFile::Links;
using ZRTRegularFile::Status;

namespace
{
const juce::String outsideText { "a file elsewhere that no link may lead the product to\n" };

/** A regular file's size and modification time, unfollowed: what a write through a link changes. */
juce::String describeUnfollowed (const juce::File& file)
{
    // Zero-initialised so that no field is left indeterminate; every field read below is filled by
    // a successful lstat.
    struct stat info {};

    // lstat describes the entry itself and never what a link points to; any failure, such as a
    // missing path, is reported as "missing" rather than as an error.
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return "missing";

    // The mask 07777 keeps the permission and set-id bits and drops the file-type bits, and the
    // nanosecond part of the time lets a rewrite that keeps the size still show as a change.
    return juce::String (static_cast<juce::int64> (info.st_size)) + " bytes, mode " + juce::String (static_cast<int> (info.st_mode & 07777))
           + ", modified " + juce::String (static_cast<juce::int64> (info.st_mtim.tv_sec)) + "."
           + juce::String (static_cast<juce::int64> (info.st_mtim.tv_nsec));
}

/** A folder for the entries under test and one "outside" with a file no entry may change. */
struct Fixture
{
    // Members are initialised in declaration order, so the body runs after root, folder, outside
    // and outsideFile all name paths under the temporary folder.
    Fixture()
    {
        folder.createDirectory();
        outside.createDirectory();
        outsideFile.replaceWithText (outsideText, false, false, "\n");
    }

    TemporaryFolder root { "pellix-regular" };
    juce::File folder = root.file ("folder");
    juce::File outside = root.file ("outside");
    juce::File outsideFile = outside.getChildFile ("target.txt");
};
} // namespace

TEST (RegularFile, ReadsOnlyRegularFilesAndRefusesLinksWhenAsked)
{
    struct Case
    {
        const char* name;
        // Returns false when the entry could not be set up; the caller then stops the test with
        // that case's name.
        std::function<bool (const Fixture&, const juce::File& entry)> make;
        Status whenFollowing;
        Status whenRefusing;
    };

    // The cap passed to read is 65536, so 65537 bytes is the smallest too-large file, and 1536 ×
    // 1024 × 1024 = 1610612736 bytes is far over it without holding the data. A dangling link is
    // missing when followed but notRegular when refused, since the link itself exists.
    const std::vector<Case> cases {
        { "a regular file", [] (const Fixture&, const juce::File& e) { return e.replaceWithText ("{}"); }, Status::read, Status::read },
        { "a link to a regular file elsewhere",
          [] (const Fixture& f, const juce::File& e) { return makeSymbolicLink (e, f.outsideFile.getFullPathName()); },
          Status::read, Status::notRegular },
        { "a link to /dev/zero", [] (const Fixture&, const juce::File& e) { return makeSymbolicLink (e, "/dev/zero"); },
          Status::notRegular, Status::notRegular },
        { "a link to nothing",
          [] (const Fixture& f, const juce::File& e) { return makeSymbolicLink (e, f.outside.getChildFile ("none").getFullPathName()); },
          Status::missing, Status::notRegular },
        { "a named pipe", [] (const Fixture&, const juce::File& e) { return makeNamedPipe (e); }, Status::notRegular, Status::notRegular },
        { "a sparse file of 1.5 GB", [] (const Fixture&, const juce::File& e) { return makeSparseFile (e, 1536LL * 1024 * 1024); },
          Status::tooLarge, Status::tooLarge },
        { "a file one byte over the cap",
          [] (const Fixture&, const juce::File& e) { return e.replaceWithText (juce::String::repeatedString ("x", 65537)); },
          Status::tooLarge, Status::tooLarge },
        { "nothing", [] (const Fixture&, const juce::File&) { return true; }, Status::missing, Status::missing },
    };

    for (const auto& c : cases)
    {
        // A fresh fixture for each case, so no entry or outside change carries into the next case.
        Fixture fixture;
        const auto entry = fixture.folder.getChildFile ("entry.json");
        ASSERT_TRUE (c.make (fixture, entry)) << c.name;

        // Both modes read the same entry, which neither read may alter.
        for (const auto links : { Links::follow, Links::refuse })
        {
            const auto expected = links == Links::follow ? c.whenFollowing : c.whenRefusing;
            const auto result = ZRTRegularFile::read (entry, 65536, links);
            const char* how = links == Links::follow ? "following links" : "refusing links";

            EXPECT_EQ (result.status, expected) << c.name << ", " << how;
            EXPECT_EQ (result.wasRead(), expected == Status::read) << c.name << ", " << how;

            if (! result.wasRead())
            {
                // A refused or failed read must carry no partial content.
                EXPECT_EQ (result.bytes.getSize(), 0u) << c.name << ", " << how;
            }
        }

        // The outside file keeps its text in every case, in both modes.
        EXPECT_EQ (fixture.outsideFile.loadFileAsString(), outsideText) << c.name;
    }
}

TEST (RegularFile, ReadLastTakesTheTailOfARegularFileOnly)
{
    Fixture fixture;
    const auto file = fixture.folder.getChildFile ("log");
    // Each byte is 'a' plus (i × 7 + i / 911) mod 26: i = 0 gives 'a' and i = 1 gives 'h'. The i /
    // 911 term shifts the cycle every 911 bytes, so a window taken at a wrong offset does not
    // match the true tail by chance.
    juce::MemoryBlock content (100000);

    for (size_t i = 0; i < content.getSize(); ++i)
        static_cast<char*> (content.getData())[i] = static_cast<char> ('a' + (i * 7 + i / 911) % 26);

    ASSERT_TRUE (file.replaceWithData (content.getData(), content.getSize()));

    // The tail is the last 4096 bytes, so it starts at offset 100000 − 4096 = 95904.
    const auto tail = ZRTRegularFile::readLast (file, 4096);
    ASSERT_TRUE (tail.wasRead());
    ASSERT_EQ (tail.bytes.getSize(), 4096u);
    EXPECT_EQ (std::memcmp (tail.bytes.getData(), static_cast<const char*> (content.getData()) + 100000 - 4096, 4096), 0);

    // A limit above the size returns the whole file, not an error.
    const auto whole = ZRTRegularFile::readLast (file, 1000000);
    ASSERT_TRUE (whole.wasRead());
    EXPECT_TRUE (whole.bytes == content);

    // Not through a link, not from a pipe (which would block), not from a device.
    const auto link = fixture.folder.getChildFile ("link");
    const auto pipe = fixture.folder.getChildFile ("pipe");
    const auto device = fixture.folder.getChildFile ("device");
    ASSERT_TRUE (makeSymbolicLink (link, fixture.outsideFile.getFullPathName()));
    ASSERT_TRUE (makeNamedPipe (pipe));
    // A link to /dev/zero stands for a device: reading it would never end.
    ASSERT_TRUE (makeSymbolicLink (device, "/dev/zero"));

    // readLast takes no Links argument, yet a link to a regular file is still refused.
    for (const auto& entry : { link, pipe, device })
        EXPECT_EQ (ZRTRegularFile::readLast (entry, 4096).status, Status::notRegular) << entry.getFileName();
}

TEST (RegularFile, AppendNeverFollowsALinkNorMakesItsTarget)
{
    struct Case
    {
        const char* name;
        std::function<bool (const Fixture&, const juce::File& entry)> make;
        // Whether openForAppend must return a descriptor (fd ≥ 0) for this entry.
        bool opens;
    };

    // The dangling link's target, made.log, would be created by an open that follows links; the
    // check after each case asserts that it never appears.
    const std::vector<Case> cases {
        { "nothing there: the file is made", [] (const Fixture&, const juce::File&) { return true; }, true },
        { "a regular file", [] (const Fixture&, const juce::File& e) { return e.replaceWithText ("x"); }, true },
        { "a link to a file elsewhere",
          [] (const Fixture& f, const juce::File& e) { return makeSymbolicLink (e, f.outsideFile.getFullPathName()); }, false },
        { "a link to nothing elsewhere",
          [] (const Fixture& f, const juce::File& e) { return makeSymbolicLink (e, f.outside.getChildFile ("made.log").getFullPathName()); },
          false },
        { "a link to /dev/null", [] (const Fixture&, const juce::File& e) { return makeSymbolicLink (e, "/dev/null"); }, false },
        { "a named pipe", [] (const Fixture&, const juce::File& e) { return makeNamedPipe (e); }, false },
    };

    for (const auto& c : cases)
    {
        Fixture fixture;
        const auto entry = fixture.folder.getChildFile ("Pellix.log");
        ASSERT_TRUE (c.make (fixture, entry)) << c.name;
        // Taken after setup, so only what the append does is compared.
        const auto outsideBefore = describeUnfollowed (fixture.outsideFile);

        // A POSIX descriptor on success and a negative value on refusal; the caller owns it and
        // closes it.
        const int fd = ZRTRegularFile::openForAppend (entry.getFullPathName().toRawUTF8());
        EXPECT_EQ (fd >= 0, c.opens) << c.name;

        if (fd >= 0)
        {
            EXPECT_EQ (::write (fd, "entry\n", 6), 6) << c.name;
            ::close (fd);
            // endsWith rather than equality, because the regular-file case already holds "x".
            EXPECT_TRUE (entry.loadFileAsString().endsWith ("entry\n")) << c.name;
        }

        // Comparing lstat data, not only the text, also catches a write that left the content the
        // same but changed the time or mode.
        EXPECT_EQ (describeUnfollowed (fixture.outsideFile), outsideBefore) << c.name;
        EXPECT_EQ (fixture.outsideFile.loadFileAsString(), outsideText) << c.name;
        // Checked in every case, not only the dangling link's, so no case may create the file.
        EXPECT_FALSE (fixture.outside.getChildFile ("made.log").exists()) << c.name;
    }
}
