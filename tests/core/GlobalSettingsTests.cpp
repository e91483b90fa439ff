// The machine-wide settings file: its exact form, when it is written, bad files, frame rates,
// developer features, merging between instances and writes from other threads, also while an
// instance built off the message thread is still being built.
#include <gtest/gtest.h>

#include "core/ZRTGlobalInfo.h"
#include "core/ZRTLogger.h"
#include "support/CoreServicesHarness.h"
#include "support/MessagePump.h"
#include "support/TestSupportFolder.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

using namespace ZRTGlobalInfoDefines;
using pellix::test::CoreServicesHarness;
using pellix::test::pumpMessagesUntil;
using pellix::test::pumpPostedMessages;
using pellix::test::TemporarySupportFolder;

namespace
{
// The XML declaration and blank line, with CRLF endings, that begin every saved file; the tests
// compare whole files byte for byte.
const juce::String header { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n" };

juce::File settingsFile()
{
    return ZRTGlobalInfo::getSettingsFilePath();
}

// Replacing the file by rename gives it a new inode, so a changed inode shows a rewrite and an
// equal one shows none. A missing file gives 0.
ino_t inodeOf (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
}

// Deletes, recreates empty and writes the bytes only when there are some, so an empty block leaves
// a zero-length file. A failing ASSERT here returns only from this helper.
void writeRaw (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    ASSERT_TRUE (file.create().wasOk()); // replaceWithData deletes instead of writing nothing

    if (bytes.getSize() > 0)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    }
}

// Writes a settings file in the product's own form, with the given attributes on GLOBAL_INFO.
void writeSettings (const juce::String& attributes)
{
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<GLOBAL_INFO " + attributes + "/>\r\n";
    writeRaw (settingsFile(), juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

// The harness options used wherever a test needs only the settings object.
const CoreServicesHarness::Options settingsOnly { false, false };

// Counts property-change notifications from the settings tree, independent of file writes.
struct PropertyCounter final : public juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }
    int changes = 0;
};
} // namespace

// Constructing the settings alone writes four defaults in a fixed order. After the file is
// deleted, the full harness also stores LOG_LEVEL. The two node keys are appended in the order
// they were set, and the attributes wrap onto a second line indented to sit under the first.
TEST (GlobalSettingsFile, FirstRunWritesTheDefaultsInOrder)
{
    TemporarySupportFolder folder;

    {
        CoreServicesHarness settingsAlone (settingsOnly);
        EXPECT_EQ (settingsFile().loadFileAsString(),
                   header + "<GLOBAL_INFO TOOLTIP_STATE=\"1\" FRAME_RATE_INDEX=\"2\" CRASH_LOG=\"0\" ENABLE_OPEN_GL=\"0\"/>\r\n");
    }

    // Deleted so the full harness starts from a first run again.
    settingsFile().deleteFile();
    CoreServicesHarness harness;
    harness.getGlobalInfoObject().setSetting ("NODE_START_RESET", false);
    harness.getGlobalInfoObject().setSetting ("NODE_STOP_RESET", true);

    EXPECT_EQ (settingsFile().loadFileAsString(),
               header
                   + "<GLOBAL_INFO TOOLTIP_STATE=\"1\" FRAME_RATE_INDEX=\"2\" CRASH_LOG=\"0\" ENABLE_OPEN_GL=\"0\"\r\n"
                     "             LOG_LEVEL=\"2\" NODE_START_RESET=\"0\" NODE_STOP_RESET=\"1\"/>\r\n");

    // Written by rename from a temporary file beside it, which never stays behind.
    EXPECT_EQ (settingsFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

// A rewrite happens only when the stored value changes, compared across types: true and "1" count
// as equal. Listeners are told whenever the stored var changes, including a change of type alone,
// and hear nothing when the value and type stay the same.
TEST (GlobalSettingsFile, RewritesOnlyForAnEffectiveChange)
{
    TemporarySupportFolder folder;
    CoreServicesHarness harness (settingsOnly);
    auto& settings = harness.getGlobalInfoObject();
    PropertyCounter counter;
    settings.getGlobalValueTree().addListener (&counter);

    struct Case
    {
        const char* key;
        juce::var value;
        bool rewrites;
        bool notifies;
    };

    // TOOLTIP_STATE is stored as true, FRAME_RATE_INDEX as 2 at construction.
    const Case cases[] = {
        { "TOOLTIP_STATE", true, false, false },
        { "TOOLTIP_STATE", "1", false, true }, // another type of the same value
        { "TOOLTIP_STATE", true, false, true },
        { "FRAME_RATE_INDEX", "2", false, true },
        { "FRAME_RATE_INDEX", 1, true, true },
        { "FRAME_RATE_INDEX", 1, false, false },
        { "NEW_KEY", "x", true, true },
        { "NEW_KEY", "y", true, true },
    };

    // Rows run in sequence on one object, so each row's effect depends on the row before: for
    // example FRAME_RATE_INDEX 1 rewrites once, then the same 1 does nothing.
    for (const auto& c : cases)
    {
        const auto before = inodeOf (settingsFile());
        const auto changesBefore = counter.changes;

        settings.setSetting (c.key, c.value);

        EXPECT_EQ (inodeOf (settingsFile()) != before, c.rewrites) << c.key << " " << c.value.toString();
        EXPECT_EQ (counter.changes != changesBefore, c.notifies) << c.key << " " << c.value.toString();
    }

    settings.getGlobalValueTree().removeListener (&counter);
}

// Stored values win over defaults, both at construction and through setDefaultSetting later. A
// non-boolean text such as "yes" is kept as text, and defaults missing from the file are appended
// after the stored attributes.
TEST (GlobalSettingsFile, DefaultNeverReplacesAStoredValue)
{
    TemporarySupportFolder folder;
    writeSettings ("TOOLTIP_STATE=\"0\" CRASH_LOG=\"yes\"");
    CoreServicesHarness harness (settingsOnly);
    auto& settings = harness.getGlobalInfoObject();

    EXPECT_FALSE (static_cast<bool> (settings.getSetting (TOOLTIP_STATE, true)));
    EXPECT_EQ (settings.getSetting (CRASH_LOG, false).toString(), "yes");

    settings.setDefaultSetting (TOOLTIP_STATE, true);
    EXPECT_FALSE (static_cast<bool> (settings.getSetting (TOOLTIP_STATE, true)));

    // The missing defaults were added after the stored ones.
    EXPECT_EQ (settingsFile().loadFileAsString(),
               header + "<GLOBAL_INFO TOOLTIP_STATE=\"0\" CRASH_LOG=\"yes\" FRAME_RATE_INDEX=\"2\" ENABLE_OPEN_GL=\"0\"/>\r\n");
}

// Each case starts in a fresh folder. Empty, truncated, non-XML, JSON, foreign-XML and binary
// content all log the parse error with the path and load the defaults. The file is then rewritten
// with exactly the defaults.
TEST (GlobalSettingsFile, BadFileGivesTheErrorLineAndDefaultsAndIsReplacedByAGoodWrite)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };

    auto block = [] (const char* text) { return juce::MemoryBlock (text, std::strlen (text)); };
    const unsigned char garbage[] = { 0xff, 0xfe, 0x00, 0x3c, 0x80, 0x9f, 0x00, 0x01, 0xc3 };

    const Case cases[] = {
        { "empty", {} },
        { "truncated", block ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<GLOBAL_INFO TOOLTIP_STATE=\"0\" FRAME_RA") },
        { "not xml", block ("TOOLTIP_STATE=0\nFRAME_RATE_INDEX=1\n") },
        { "json", block ("{\"TOOLTIP_STATE\": false}") },
        { "foreign xml", block ("<PRESET name=\"Lush\" TOOLTIP_STATE=\"0\"/>") },
        { "binary", juce::MemoryBlock (garbage, sizeof (garbage)) },
    };

    for (const auto& c : cases)
    {
        TemporarySupportFolder folder;
        writeRaw (settingsFile(), c.bytes);

        // Constructing the harness is what reads the bad file and writes the defaults over it.
        CoreServicesHarness harness (settingsOnly);
        auto& settings = harness.getGlobalInfoObject();

        EXPECT_TRUE (ZRTLogger::getLogFile().loadFileAsString().contains (
            "[ERROR] Failed to parse global.settings file. path=" + settingsFile().getFullPathName()))
            << c.name;
        EXPECT_TRUE (static_cast<bool> (settings.getSetting (TOOLTIP_STATE, false))) << c.name;
        EXPECT_EQ (static_cast<int> (settings.getSetting (FRAME_RATE_INDEX, -1)), 2) << c.name;
        // A root element with another tag is rejected whole, so none of its attributes, such as
        // name, reach the tree.
        EXPECT_FALSE (settings.getGlobalValueTree().hasProperty ("name")) << c.name;
        EXPECT_EQ (settingsFile().loadFileAsString(),
                   header + "<GLOBAL_INFO TOOLTIP_STATE=\"1\" FRAME_RATE_INDEX=\"2\" CRASH_LOG=\"0\" ENABLE_OPEN_GL=\"0\"/>\r\n")
            << c.name;
    }
}

// The write runs in a death-test child whose file size limit is 16 bytes, so writing the new file
// fails. The child still holds the new value in memory, and the parent finds the original file
// byte-identical with no temporary file left beside it.
TEST (GlobalSettingsFile, FailedWriteLeavesTheOldFileWhole)
{
    // A good file, and a bad one that only a good write may replace.
    const juce::String files[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<GLOBAL_INFO TOOLTIP_STATE=\"0\" FRAME_RATE_INDEX=\"1\" "
        "CRASH_LOG=\"0\" ENABLE_OPEN_GL=\"0\" EDITOR_SCALE_FACTOR=\"1.25\"/>\r\n",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<GLOBAL_INFO TOOLTIP_STATE=\"0\" FRAME_RA",
    };

    for (const auto& original : files)
    {
        TemporarySupportFolder folder;
        writeRaw (settingsFile(), juce::MemoryBlock (original.toRawUTF8(), original.getNumBytesAsUTF8()));

        // A full disk, in a child: writes past a few bytes fail.
        GTEST_FLAG_SET (death_test_style, "fast");
        // "fast" forks without re-running the binary, so this lambda and its harness run only in
        // the forked copy, against the folder set up above.
        const auto writeOnAFullDisk = []
        {
            ::signal (SIGXFSZ, SIG_IGN);
            rlimit limit {};
            limit.rlim_cur = limit.rlim_max = 16;
            ::setrlimit (RLIMIT_FSIZE, &limit);
            CoreServicesHarness harness (settingsOnly);
            harness.getGlobalInfoObject().setSetting (TOOLTIP_STATE, true);
            // _Exit skips destructors and atexit handlers, so the harness cannot write again on
            // teardown. Exit code 3 means the value in memory is true despite the failed save.
            std::_Exit (static_cast<bool> (harness.getGlobalInfoObject().getSetting (TOOLTIP_STATE, false)) ? 3 : 4);
        };

        EXPECT_EXIT (writeOnAFullDisk(), ::testing::ExitedWithCode (3), "") << original;

        EXPECT_EQ (settingsFile().loadFileAsString(), original);
        // Only the settings file is left; the failed temporary file was removed.
        EXPECT_EQ (settingsFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
    }
}

// Index 0, 1 and 2 give 15, 30 and 60 Hz. Values outside that range clamp to the nearest end and
// log "out of range", and so does 2147483648, which exceeds int. "abc" gives index 0 with no log,
// and "1.9" truncates to 1, giving 30 Hz.
TEST (GlobalSettingsFrameRate, IndexGivesRateAndIntervalAndIsClamped)
{
    struct Case
    {
        const char* stored;
        double hz;
        bool logged;
    };

    const Case cases[] = {
        { "0", 15.0, false }, { "1", 30.0, false }, { "2", 60.0, false }, { "7", 60.0, true },
        { "-3", 15.0, true }, { "abc", 15.0, false }, { "1.9", 30.0, false }, { "2147483648", 60.0, true },
    };

    for (const auto& c : cases)
    {
        TemporarySupportFolder folder;
        writeSettings ("FRAME_RATE_INDEX=\"" + juce::String (c.stored) + "\"");
        CoreServicesHarness harness (settingsOnly);
        auto& settings = harness.getGlobalInfoObject();

        EXPECT_DOUBLE_EQ (settings.getFrameRateIntervalHz(), c.hz) << c.stored;
        // The interval is 1000 / Hz, e.g. 30 Hz gives 33.33 ms.
        EXPECT_DOUBLE_EQ (settings.getFrameRateIntervalMilliseconds(), 1000.0 / c.hz) << c.stored;
        EXPECT_EQ (ZRTLogger::getLogFile().loadFileAsString().contains ("FRAME_RATE_INDEX out of range"), c.logged) << c.stored;

        // A change through the tree is clamped the same way.
        settings.setSetting (FRAME_RATE_INDEX, juce::var (juce::String (c.stored)));
        // Setting 1 after the stored text puts the object in a known 30 Hz state before the next
        // step.
        settings.setSetting (FRAME_RATE_INDEX, 1);
        EXPECT_DOUBLE_EQ (settings.getFrameRateIntervalHz(), 30.0);
        // Written to the tree directly, bypassing setSetting; the clamp still applies, so the rate
        // follows the tree itself, not only the setter.
        settings.getGlobalValueTree().setProperty (FRAME_RATE_INDEX, juce::String (c.stored), nullptr);
        EXPECT_DOUBLE_EQ (settings.getFrameRateIntervalHz(), c.hz) << c.stored;
    }
}

// Doubles truncate toward zero (1.7 gives index 1, so 30 Hz). Huge values and infinities clamp to
// the ends, and NaN gives index 0, so 15 Hz.
TEST (GlobalSettingsFrameRate, IndexStoredAsADoubleIsClampedToo)
{
    TemporarySupportFolder folder;
    CoreServicesHarness harness (settingsOnly);
    auto& settings = harness.getGlobalInfoObject();
    const auto infinity = std::numeric_limits<double>::infinity();

    const std::pair<double, double> cases[] = {
        { 1.7, 30.0 },       { 1.0e300, 60.0 }, { -1.0e300, 15.0 }, { infinity, 60.0 },
        { -infinity, 15.0 }, { 2.0, 60.0 },     { std::numeric_limits<double>::quiet_NaN(), 15.0 },
    };

    for (const auto& [stored, hz] : cases)
    {
        settings.getGlobalValueTree().setProperty (FRAME_RATE_INDEX, stored, nullptr);
        EXPECT_DOUBLE_EQ (settings.getFrameRateIntervalHz(), hz) << stored;
        EXPECT_DOUBLE_EQ (settings.getFrameRateIntervalMilliseconds(), 1000.0 / hz) << stored;
    }
}

TEST (GlobalSettingsFrameRate, StartsAtSixtyWithTheExactInterval)
{
    TemporarySupportFolder folder;
    CoreServicesHarness harness (settingsOnly);
    // Compared exactly rather than with DOUBLE_EQ: the interval must be the double nearest
    // 1000/60.
    EXPECT_EQ (harness.getGlobalInfoObject().getFrameRateIntervalMilliseconds(), 16.666666666666668);
    harness.getGlobalInfoObject().setSetting (FRAME_RATE_INDEX, 0);
    // Index 0 gives 15 Hz, so 1000/15 ms.
    EXPECT_DOUBLE_EQ (harness.getGlobalInfoObject().getFrameRateIntervalMilliseconds(), 66.666666666666671);
}

// With DEV_FEATURES_MODE at 1, the DEV_FEATURES_VALUE_TREE child exists. Setting a feature then
// writes it there and rewrites the file, and setting the same value again does not. With the mode
// at 0, a stored feature reads as absent and false.
TEST (GlobalSettingsDevFeatures, OnlyInDeveloperMode)
{
    const juce::Identifier feature { "PROCESSOR_PROFILING" };

    {
        TemporarySupportFolder folder;
        writeSettings ("DEV_FEATURES_MODE=\"1\"");
        CoreServicesHarness harness (settingsOnly);
        auto& settings = harness.getGlobalInfoObject();

        EXPECT_TRUE (settings.isDevFeaturesModeOn());
        EXPECT_TRUE (settings.getGlobalValueTree().getChildWithName (DEV_FEATURES_VALUE_TREE).isValid());
        EXPECT_FALSE (settings.hasDevFeature (feature));

        const auto before = inodeOf (settingsFile());
        settings.setDevFeatureValue (feature, true);
        EXPECT_NE (inodeOf (settingsFile()), before);
        EXPECT_TRUE (settings.hasDevFeature (feature));
        EXPECT_TRUE (settings.getDevFeatureValue (feature));
        EXPECT_TRUE (settingsFile().loadFileAsString().contains ("<DEV_FEATURES_VALUE_TREE PROCESSOR_PROFILING=\"1\"/>"));

        const auto after = inodeOf (settingsFile());
        settings.setDevFeatureValue (feature, true);
        // An equal value leaves the inode unchanged, so nothing was rewritten.
        EXPECT_EQ (inodeOf (settingsFile()), after);
    }

    {
        TemporarySupportFolder folder;
        const juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<GLOBAL_INFO DEV_FEATURES_MODE=\"0\">\r\n"
                                  "  <DEV_FEATURES_VALUE_TREE PROCESSOR_PROFILING=\"1\"/>\r\n</GLOBAL_INFO>\r\n";
        writeRaw (settingsFile(), juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        CoreServicesHarness harness (settingsOnly);
        auto& settings = harness.getGlobalInfoObject();

        EXPECT_FALSE (settings.isDevFeaturesModeOn());
        EXPECT_FALSE (settings.hasDevFeature (feature));
        EXPECT_FALSE (settings.getDevFeatureValue (feature));
        settings.setDevFeatureValue (feature, false);
        // Off mode ignores the set, so the stored 1 is still there.
        EXPECT_TRUE (static_cast<bool> (settings.getGlobalValueTree().getChildWithName (DEV_FEATURES_VALUE_TREE)[feature]));
    }
}

// Every save merges with what is on disk, so keys that one instance never touched are kept from
// the other. For a key both instances wrote, the later write wins, and a third instance sees it
// after loadFromDisk.
TEST (GlobalSettingsMerge, TwoInstancesKeepEachOthersKeys)
{
    TemporarySupportFolder folder;
    CoreServicesHarness first (settingsOnly);
    CoreServicesHarness second (settingsOnly);

    first.getGlobalInfoObject().setSetting ("FIRST_KEY", 1);
    second.getGlobalInfoObject().setSetting ("SECOND_KEY", 2);
    second.getGlobalInfoObject().setSetting (TOOLTIP_STATE, false);
    first.getGlobalInfoObject().setSetting (EDITOR_SCALE_FACTOR, 1.5);

    CoreServicesHarness third (settingsOnly);
    auto& seen = third.getGlobalInfoObject();
    EXPECT_EQ (static_cast<int> (seen.getSetting ("FIRST_KEY", 0)), 1);
    EXPECT_EQ (static_cast<int> (seen.getSetting ("SECOND_KEY", 0)), 2);
    EXPECT_FALSE (static_cast<bool> (seen.getSetting (TOOLTIP_STATE, true))); // not reset by the first's save
    EXPECT_DOUBLE_EQ (static_cast<double> (seen.getSetting (EDITOR_SCALE_FACTOR, 0.0)), 1.5);

    // An instance's own change wins over what another wrote before it.
    second.getGlobalInfoObject().setSetting (EDITOR_SCALE_FACTOR, 0.5);
    first.getGlobalInfoObject().setSetting (EDITOR_SCALE_FACTOR, 2.0);
    third.getGlobalInfoObject().loadFromDisk();
    EXPECT_DOUBLE_EQ (static_cast<double> (third.getGlobalInfoObject().getSetting (EDITOR_SCALE_FACTOR, 0.0)), 2.0);
    // Second's key survives first's later save.
    EXPECT_EQ (static_cast<int> (third.getGlobalInfoObject().getSetting ("SECOND_KEY", 0)), 2);
}

// setSetting from worker threads is applied on the message thread, so listeners hear every change
// there exactly once. A reader thread keeps calling getters the whole time.
TEST (GlobalSettingsThreads, SettingFromAWorkerIsAppliedOnTheMessageThread)
{
    TemporarySupportFolder folder;
    CoreServicesHarness harness (settingsOnly);
    auto& settings = harness.getGlobalInfoObject();

    struct ThreadCheck final : public juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
        {
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
            ++calls;
        }

        std::atomic<bool> onMessageThread { true };
        std::atomic<int> calls { 0 };
    } check;

    settings.getGlobalValueTree().addListener (&check);

    constexpr int workers = 4;
    std::vector<std::thread> threads;
    std::atomic<bool> readersRun { true };
    // Reads run throughout the writes and until the changes have landed, so concurrent reading is
    // exercised.
    std::thread reader ([&]
    {
        while (readersRun.load())
            juce::ignoreUnused (settings.getSetting ("WORKER_0", 0), settings.isPointingToStaging());
    });

    for (int t = 0; t < workers; ++t)
        threads.emplace_back ([&, t] { settings.setSetting ("WORKER_" + juce::String (t), t + 10); });

    for (auto& t : threads)
        t.join();

    // The workers' changes wait for the message thread, so they land only while this thread pumps
    // messages.
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        for (int t = 0; t < workers; ++t)
            if (static_cast<int> (settings.getSetting ("WORKER_" + juce::String (t), 0)) != t + 10)
                return false;

        return true;
    }));

    readersRun = false;
    reader.join();
    settings.getGlobalValueTree().removeListener (&check);

    EXPECT_TRUE (check.onMessageThread.load());
    // Exactly one notification per worker, none lost or doubled.
    EXPECT_EQ (check.calls.load(), workers);

    for (int t = 0; t < workers; ++t)
        EXPECT_TRUE (settingsFile().loadFileAsString().contains ("WORKER_" + juce::String (t) + "=\"" + juce::String (t + 10) + "\""));
}

// Built off the message thread, the settings are wired up on the building thread until their
// owner says construction has finished: that thread's changes are made at once, every other
// thread's (the message thread's too) wait and then land on the message thread in the order
// they were made, before any change made after.
TEST (GlobalSettingsThreads, ChangesWhileBuiltOffTheMessageThreadWaitAndLandInOrder)
{
    // The changes in this test must survive one load from and one save to this file.
    TemporarySupportFolder folder;
    writeSettings ("DEV_FEATURES_MODE=\"1\"");
    const juce::Identifier feature { "PROCESSOR_PROFILING" };

    enum class From { messageThread, worker };
    enum class Kind { set, setDefault, devFeature };

    struct Change
    {
        From from;
        Kind kind;
        const char* key;
        const char* value;
    };

    // The changes are made in this order while the instance is still being built. KEPT's default
    // lands after the worker's set and must not replace it; FRESH has no stored value, so its
    // default is stored.
    const Change whileBuilt[] = {
        { From::messageThread, Kind::set, "ORDER", "message 1" },
        { From::worker, Kind::set, "ORDER", "worker 2" },
        { From::worker, Kind::set, "KEPT", "worker" },
        { From::messageThread, Kind::setDefault, "KEPT", "default" }, // KEPT is there when it lands
        { From::messageThread, Kind::setDefault, "FRESH", "default" },
        { From::worker, Kind::devFeature, "PROCESSOR_PROFILING", "1" },
    };

    /** Notes the values of ORDER in the order listeners hear them, and the threads they hear
        changes on. */
    struct Recorder final : public juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override
        {
            const std::scoped_lock lock (mutex);
            threads.insert (std::this_thread::get_id());

            if (key == juce::Identifier ("ORDER"))
                orders.add (tree[key].toString());
        }

        std::mutex mutex;
        std::set<std::thread::id> threads;
        juce::StringArray orders;
    } builderRecorder, laterRecorder;

    std::unique_ptr<ZRTGlobalInfo> settings;
    std::atomic<int> stage { 0 };
    std::atomic<bool> defaultsSavedAtOnce { false }, ownChangeAtOnce { false };
    std::thread::id builderId;

    // Polls with a 60 s cap, so a stage that is never reached cannot hang the test.
    const auto waitForStage = [&stage] (int wanted)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (60);

        while (stage.load() < wanted && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    };

    std::thread builder ([&]
    {
        builderId = std::this_thread::get_id();
        settings = std::make_unique<ZRTGlobalInfo> (nullptr);
        // The defaults are already saved during construction, before constructionFinished is
        // called.
        defaultsSavedAtOnce = settingsFile().loadFileAsString().contains ("ENABLE_OPEN_GL=\"0\"");
        settings->getGlobalValueTree().addListener (&builderRecorder);
        settings->setSetting ("BUILDER", 1);
        // The building thread's own change is visible at once.
        ownChangeAtOnce = static_cast<int> (settings->getSetting ("BUILDER", 0)) == 1;

        stage = 1;
        waitForStage (2);

        // Still wiring itself to the tree while the others' changes wait.
        settings->getGlobalValueTree().addListener (&laterRecorder);
        settings->constructionFinished();
        stage = 3;
    });

    // The message thread is pumped while it waits, so anything posted during construction can be
    // handled.
    const bool built = pumpMessagesUntil ([&] { return stage.load() >= 1; }, 60000);

    if (built)
    {
        for (const auto& change : whileBuilt)
        {
            const auto make = [&settings, &change]
            {
                switch (change.kind)
                {
                    case Kind::set:        settings->setSetting (change.key, change.value); break;
                    case Kind::setDefault: settings->setDefaultSetting (change.key, change.value); break;
                    case Kind::devFeature: settings->setDevFeatureValue (change.key, juce::String (change.value) == "1"); break;
                }
            };

            if (change.from == From::worker)
                std::thread (make).join();
            else
                make();
        }

        // None of the waiting changes may have reached the tree yet.
        for (const auto* key : { "ORDER", "KEPT", "FRESH" })
            EXPECT_FALSE (settings->getGlobalValueTree().hasProperty (key)) << key << " changed while the instance was built";

        EXPECT_FALSE (settings->hasDevFeature (feature));
    }

    // Releases the builder; the pumping below covers its last steps on the message thread.
    stage = 2;
    const bool finished = pumpMessagesUntil ([&] { return stage.load() >= 3; }, 60000);
    builder.join();
    ASSERT_TRUE (built && finished);

    EXPECT_TRUE (defaultsSavedAtOnce.load());
    EXPECT_TRUE (ownChangeAtOnce.load());

    // A change made now lands after the waiting ones, whose message has not come yet.
    settings->setSetting ("ORDER", "message 3");
    // Making this change applied the waiting ones first, so KEPT, FRESH and the feature are
    // already visible before any message is pumped.
    EXPECT_EQ (settings->getSetting ("ORDER", {}).toString(), "message 3");
    EXPECT_EQ (settings->getSetting ("KEPT", {}).toString(), "worker");
    EXPECT_EQ (settings->getSetting ("FRESH", {}).toString(), "default");
    EXPECT_TRUE (settings->getDevFeatureValue (feature));
    ASSERT_TRUE (pumpPostedMessages());
    // The queued message that arrives now must not apply an older ORDER over "message 3".
    EXPECT_EQ (settings->getSetting ("ORDER", {}).toString(), "message 3");

    settings->getGlobalValueTree().removeListener (&builderRecorder);
    settings->getGlobalValueTree().removeListener (&laterRecorder);

    EXPECT_EQ (builderRecorder.orders.joinIntoString (", "), "message 1, worker 2, message 3");
    EXPECT_EQ (laterRecorder.orders.joinIntoString (", "), "message 1, worker 2, message 3");
    // laterRecorder was added just before construction finished, so every change it heard came on
    // the message thread.
    EXPECT_EQ (laterRecorder.threads, std::set<std::thread::id> { std::this_thread::get_id() });
    // builderRecorder heard BUILDER on the building thread and everything after that on the
    // message thread.
    EXPECT_EQ (builderRecorder.threads, (std::set<std::thread::id> { builderId, std::this_thread::get_id() }));

    // Read before the reset, so the checks below see what the changes saved, not what teardown
    // writes.
    const auto saved = settingsFile().loadFileAsString();
    settings.reset();

    for (const auto* expected : { "BUILDER=\"1\"", "ORDER=\"message 3\"", "KEPT=\"worker\"", "FRESH=\"default\"",
                                  "TOOLTIP_STATE=\"1\"", "PROCESSOR_PROFILING=\"1\"" })
        EXPECT_TRUE (saved.contains (expected)) << expected << " in " << saved;
}
