// A settings file that the framework's XML reader cannot survive (too deep, a processing
// instruction it loops on, far too large, a named pipe) once crashed or hung every processor's
// construction, and the defaults then replaced whatever the user had without a trace. Each case
// constructs the settings in a forked child, so a hang or a crash fails the test instead of the
// run.

#include "core/ZRTGlobalInfo.h"
#include "core/ZRTLogger.h"
#include "support/ForkedChild.h"
#include "support/HostileFiles.h"
#include "support/TestSupportFolder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>

using namespace pellix::test;
using namespace ZRTGlobalInfoDefines;

namespace
{
// The file the settings constructor reads and may save. Each case writes its hostile content here
// and afterwards expects defaultsText in its place.
juce::File hostileSettingsPath()
{
    return ZRTGlobalInfo::getSettingsFilePath();
}

// The exact bytes of a settings file written with the defaults, CRLF endings and the blank line
// after the declaration included. Whole files are compared against it, so the saved attribute
// order, values or line endings cannot change without changing this text. Its TOOLTIP_STATE="1" is
// what constructSettingsInChild looks for.
const juce::String defaultsText { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                  "<GLOBAL_INFO TOOLTIP_STATE=\"1\" FRAME_RATE_INDEX=\"2\" CRASH_LOG=\"0\" ENABLE_OPEN_GL=\"0\"/>\r\n" };

/** Constructs the settings in a child; 0 when they came up with the defaults. */
ChildOutcome constructSettingsInChild()
{
    // The lambda's return value becomes the child's exit code. With the false fallback, a missing
    // or false TOOLTIP_STATE gives 2, so only settings that came up holding the default exit with
    // 0.
    return runInForkedChild ([]
    {
        const ZRTGlobalInfo settings (nullptr);
        return static_cast<bool> (settings.getSetting (TOOLTIP_STATE, false)) ? 0 : 2;
    });
}

/** Counts the times a file named `name` is put in place inside a folder (written, or renamed
    into place as the settings' atomic saves do). */
class FolderWriteCounter
{
public:
    // The watch is set at construction, so only events after it count. IN_CLOSE_WRITE catches a
    // file written in place and IN_MOVED_TO one renamed over it. The nonblocking descriptor lets
    // count() drain the queue without waiting. If either call fails its descriptor stays negative,
    // which isWatching reports.
    FolderWriteCounter (const juce::File& folder, juce::String name) : mName (std::move (name))
    {
        mFd = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
        mWatch = ::inotify_add_watch (mFd, folder.getFullPathName().toRawUTF8(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }

    ~FolderWriteCounter() { ::close (mFd); }

    bool isWatching() const noexcept { return mFd >= 0 && mWatch >= 0; }

    // Reads until the queue is empty, when the nonblocking read returns -1, and adds each match to
    // a running total. A second call therefore adds only the events queued since the first.
    int count()
    {
        // Aligned for inotify_event so that the casts below are valid. The outer loop reads again
        // when more events are queued than fit in one buffer.
        alignas (inotify_event) char buffer[65536];

        for (;;)
        {
            const auto length = ::read (mFd, buffer, sizeof (buffer));

            if (length <= 0)
                return mCount;

            // Records vary in length. Each is the fixed header followed by len bytes holding the
            // name, its terminating NUL and padding, so the next record starts sizeof
            // (inotify_event) + len bytes further on.
            for (char* p = buffer; p < buffer + length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (p);

                // Only events about an entry inside the folder carry a name (len > 0). fromUTF8
                // stops at the NUL, so padding does not matter. A temporary written under another
                // name and then renamed into place counts once, for the rename.
                if (event->len > 0 && mName == juce::String::fromUTF8 (event->name))
                    ++mCount;

                p += sizeof (inotify_event) + event->len;
            }
        }
    }

private:
    juce::String mName;
    int mFd = -1;
    int mWatch = -1;
    int mCount = 0;
};
} // namespace

// For each case: build the file, construct the settings in a child, then require three things. The
// defaults must stand in the file's place, the original must be moved unchanged to
// global.settings.bad, and both log lines must be present.
TEST (HostileSettingsFile, UnreadableFilesAreKeptAsideAndNeverHangOrCrash)
{
    struct Case
    {
        const char* name;
        std::function<bool (const juce::File&)> make;
    };

    const std::vector<Case> cases {
        // Deep enough to overflow the stack of the framework's recursive reader.
        { "nested 30,000 levels", [] (const juce::File& f) { return f.replaceWithText (deeplyNestedSettings (30000)); } },
        // Read, it used to be re-saved, re-indented, once per default.
        { "nested 1,000 levels", [] (const juce::File& f) { return f.replaceWithText (deeplyNestedSettings (1000)); } },
        { "processing instruction", [] (const juce::File& f) { return f.replaceWithText (settingsWithProcessingInstruction()); } },
        { "50 MB", [] (const juce::File& f) { return writeHugeSettings (f, 50 * 1024 * 1024); } },
        { "named pipe", [] (const juce::File& f) { return makeNamedPipe (f); } },
    };

    for (const auto& c : cases)
    {
        // A fresh support folder per case, so the kept file of one case is never an earlier kept
        // file for the next.
        TemporarySupportFolder support;
        const auto file = hostileSettingsPath();
        const auto kept = file.getSiblingFile ("global.settings.bad");
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (c.make (file)) << c.name;

        juce::MemoryBlock original;
        // Opening a named pipe for reading blocks until a writer appears, so its bytes are not
        // read. Afterwards only the kind of the kept entry is checked.
        const auto pipe = isNamedPipe (file);

        if (! pipe)
        {
            ASSERT_TRUE (file.loadFileAsData (original));
        }

        const auto outcome = constructSettingsInChild();

        // Checked before the exit code, so a hang is reported as a hang rather than as a wrong
        // code.
        ASSERT_TRUE (outcome.finished) << c.name << ": the settings never came up";
        ASSERT_EQ (outcome.exitCode, 0) << c.name << ": crashed or lost the defaults";

        // The user's file is kept, unchanged, beside the defaults that replace it.
        EXPECT_EQ (hostileSettingsPath().loadFileAsString(), defaultsText) << c.name;

        if (pipe)
        {
            EXPECT_TRUE (isNamedPipe (kept)) << c.name;
        }
        else
        {
            juce::MemoryBlock keptBytes;
            EXPECT_TRUE (kept.loadFileAsData (keptBytes)) << c.name;
            EXPECT_TRUE (keptBytes == original) << c.name;
        }

        const auto log = ZRTLogger::getLogFile().loadFileAsString();
        EXPECT_TRUE (log.contains ("[ERROR] Failed to parse global.settings file. path=" + file.getFullPathName())) << c.name;
        EXPECT_TRUE (log.contains ("Kept the unreadable settings file as " + kept.getFullPathName())) << c.name;
    }
}

// A kept file already in place must survive. The newly unreadable "second" is then kept under
// another name that matches global.settings*.bad, and the test does not fix which name.
TEST (HostileSettingsFile, AnEarlierKeptFileIsNotOverwritten)
{
    TemporarySupportFolder support;
    const auto file = hostileSettingsPath();
    const auto kept = file.getSiblingFile ("global.settings.bad");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (kept.replaceWithText ("first"));
    ASSERT_TRUE (file.replaceWithText ("second"));

    const auto outcome = constructSettingsInChild();
    ASSERT_TRUE (outcome.succeeded());

    EXPECT_EQ (kept.loadFileAsString(), "first");
    const auto siblings = file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "global.settings*.bad");
    ASSERT_EQ (siblings.size(), 2);
    // The order of findChildFiles is not fixed, so the other file is whichever of the two is not
    // kept.
    EXPECT_EQ ((siblings[0] == kept ? siblings[1] : siblings[0]).loadFileAsString(), "second");
}

// Counts the times the settings file is put in place while the settings are constructed and
// destroyed. A first run gives one save. Two missing defaults give one save, not one per default.
// All defaults present gives none, even though their values differ from the defaults.
TEST (HostileSettingsFile, ConstructionSavesOnceAtMost)
{
    struct Case
    {
        const char* name;
        const char* attributes; // null: no file
        int expectedWrites;
    };

    const Case cases[] = {
        { "first run", nullptr, 1 },
        { "two defaults missing", "TOOLTIP_STATE=\"0\" CRASH_LOG=\"1\"", 1 },
        { "all defaults present", "TOOLTIP_STATE=\"0\" FRAME_RATE_INDEX=\"1\" CRASH_LOG=\"1\" ENABLE_OPEN_GL=\"0\"", 0 },
    };

    for (const auto& c : cases)
    {
        TemporarySupportFolder support;
        const auto file = hostileSettingsPath();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());

        if (c.attributes != nullptr)
        {
            ASSERT_TRUE (file.replaceWithText ("<GLOBAL_INFO " + juce::String (c.attributes) + "/>\r\n"));
        }

        // Made after the test's own write, so that write is not counted.
        FolderWriteCounter writes (file.getParentDirectory(), file.getFileName());
        ASSERT_TRUE (writes.isWatching());

        {
            // Scoped so that any save in the destructor is counted too. ENABLE_OPEN_GL is absent
            // from the "two defaults missing" file, so finding it shows the defaults were filled
            // in.
            ZRTGlobalInfo settings (nullptr);
            EXPECT_TRUE (settings.getGlobalValueTree().hasProperty (ENABLE_OPEN_GL)) << c.name;
        }

        EXPECT_EQ (writes.count(), c.expectedWrites) << c.name;
    }
}

namespace
{
/** Sets the modification time of `entry` itself (a link's own, not its target's) to `seconds`
    ago. */
bool makeOlder (const juce::File& entry, int seconds)
{
    // Sets both the access time and the modification time, in whole seconds only. With now at
    // 1000.7 s and seconds 120, both become 880 s; seconds 0 gives the current second.
    // AT_SYMLINK_NOFOLLOW changes a link's own times and leaves its target alone.
    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    const timespec times[2] = { { now.tv_sec - seconds, 0 }, { now.tv_sec - seconds, 0 } };
    return ::utimensat (AT_FDCWD, entry.getFullPathName().toRawUTF8(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool entryExists (const juce::File& entry)
{
    // Uses lstat, so a link counts as existing by itself, wherever it leads.
    struct stat info {};
    return ::lstat (entry.getFullPathName().toRawUTF8(), &info) == 0;
}
} // namespace

// A process killed during a save leaves its hidden temporary beside the settings file, and
// nothing else would ever remove it.
TEST (HostileSettingsFile, TemporariesOfSavesCutShortAreRemovedAtStart)
{
    // One construction must remove exactly the entries the cases mark. Those are regular files
    // named ".global.settings.tmp-" plus one to sixteen lower-case hex digits, directly in the
    // application folder. The cases put the age limit between 45 seconds (kept) and 120 seconds
    // (removed).
    TemporarySupportFolder folder;
    const auto settings = hostileSettingsPath();
    const auto app = settings.getParentDirectory();
    ASSERT_TRUE (app.getChildFile ("Presets").createDirectory());
    ASSERT_TRUE (settings.replaceWithText (defaultsText));
    const auto outside = folder.getRoot().getChildFile ("outside.txt");
    ASSERT_TRUE (outside.replaceWithText ("not ours"));

    enum class Kind { file, link, folder, pipe };

    struct Case
    {
        const char* name;
        const char* path; // in the application folder
        Kind kind;
        int ageSeconds;
        bool removed;
    };

    const Case cases[] = {
        { "sixteen digits, two minutes old", ".global.settings.tmp-276e54a2d04deb1b", Kind::file, 120, true },
        { "fifteen digits, an hour old", ".global.settings.tmp-55299aa7819e840", Kind::file, 3600, true },
        { "one digit, a day old", ".global.settings.tmp-0", Kind::file, 86400, true },
        { "a save in progress", ".global.settings.tmp-9f3a", Kind::file, 0, false },
        { "under a minute old", ".global.settings.tmp-0badc0de", Kind::file, 45, false },
        { "a link by that name", ".global.settings.tmp-abc", Kind::link, 120, false },
        { "a folder by that name", ".global.settings.tmp-def", Kind::folder, 120, false },
        { "a named pipe by that name", ".global.settings.tmp-f1f0", Kind::pipe, 120, false },
        { "not hex digits", ".global.settings.tmp-notours", Kind::file, 120, false },
        { "upper-case digits", ".global.settings.tmp-ABC", Kind::file, 120, false },
        { "seventeen digits", ".global.settings.tmp-12345678901234567", Kind::file, 120, false },
        { "no digits", ".global.settings.tmp-", Kind::file, 120, false },
        { "not hidden", "global.settings.tmp-abc", Kind::file, 120, false },
        { "another file's temporary", ".Favorites.tmp-abc", Kind::file, 120, false },
        { "below the application folder", "Presets/.global.settings.tmp-abc", Kind::file, 120, false },
    };

    for (const auto& c : cases)
    {
        const auto entry = app.getChildFile (c.path);
        bool made = false;

        switch (c.kind)
        {
            // A fragment, as a save cut short would leave; removal does not look at the content.
            case Kind::file:   made = entry.replaceWithText ("<GLOBAL_INFO TOOLTIP_S"); break;
            case Kind::link:   made = makeSymbolicLink (entry, outside.getFullPathName()); break;
            case Kind::folder: made = entry.createDirectory() && entry.getChildFile ("inside.txt").replaceWithText ("kept"); break;
            case Kind::pipe:   made = makeNamedPipe (entry); break;
        }

        // For a link the age is set on the link itself, so outside.txt keeps its own times.
        ASSERT_TRUE (made && makeOlder (entry, c.ageSeconds)) << c.name;
    }

    {
        // Construction alone runs the cleanup, and the scope ends before any check.
        const ZRTGlobalInfo started (nullptr);
    }

    for (const auto& c : cases)
        EXPECT_EQ (entryExists (app.getChildFile (c.path)), ! c.removed) << c.name;

    EXPECT_EQ (outside.loadFileAsString(), "not ours");
    EXPECT_EQ (app.getChildFile (".global.settings.tmp-def/inside.txt").loadFileAsString(), "kept");
    // The readable settings beside the temporaries must come through with the same bytes.
    EXPECT_EQ (settings.loadFileAsString(), defaultsText);
    // Three is the number of cases marked removed.
    EXPECT_TRUE (ZRTLogger::getLogFile().loadFileAsString().contains ("Removed 3 temporary settings files left by a save cut short in "
                                                                      + app.getFullPathName()));
}
