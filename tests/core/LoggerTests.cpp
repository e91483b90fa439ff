// The logger: entry format, level filter, banners, trimming, concurrent writers, crash entries,
// and a link in the log's place.
#include <gtest/gtest.h>

#include "core/ZRTCrashHandler.h"
#include "core/ZRTGlobalInfoDefines.h"
#include "core/ZRTLogger.h"
#include "core/ZRTLoggerStream.h"
#include "platform/ZRTSupportPaths.h"
#include "support/ChildTestProcess.h"
#include "support/HostileFiles.h"
#include "support/CoreServicesHarness.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"
#include "support/TestSupportFolder.h"

#include <csignal>
#include <regex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using pellix::test::CoreServicesHarness;
using pellix::test::ScopedEnvironment;
using pellix::test::describeFolder;
using pellix::test::TemporarySupportFolder;

namespace
{
// 2024-05-01T13:07:09.042Z
constexpr juce::int64 sampleTime = 1714568829042;

// Every non-empty line of the log. Whitespace-only lines are kept (false), so a blank entry, which
// is the prefix plus one space, still has its index.
juce::StringArray readLogLines()
{
    juce::StringArray lines;
    lines.addLines (ZRTLogger::getLogFile().loadFileAsString());
    lines.removeEmptyStrings (false);
    return lines;
}

// The prefix parts are joined as "][" with no space, and the level bracket is followed by one
// space. The first "] " therefore ends the prefix even when the text itself contains "] ". An
// entry with no text has no "] " and gives an empty string.
juce::String textOf (const juce::String& line)
{
    // Everything after the "] " that ends the prefix.
    return line.fromFirstOccurrenceOf ("] ", false, false);
}

// Must be called before a harness or logger is made, so its attributes are what the settings read
// at construction. It uses LF endings, unlike the CRLF of a file the settings save.
void writeSettingsFile (const juce::String& attributes)
{
    auto file = ZRTSupportPaths::getSupportRoot().getChildFile ("Pellix").getChildFile ("global.settings");
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<GLOBAL_INFO " + attributes + "/>\n");
}

/** A processor interface without any manager: what a logger made before the settings sees. */
class EmptyProcessorInterface : public ZRTProcessorInterface
{
public:
    juce::AudioProcessor* getProcessor() override { return nullptr; }
    ZRTProcessorSettings* getProcessorSettings() override { return nullptr; }
    ZRTActionableIssueManagerInterface* getActionableIssueManager() override { return nullptr; }
    ZRTAudioGraphManagerInterface* getAudioGraphManagerInterface() override { return nullptr; }
    // Null here means a logger made with this interface has no settings to read or save. It must
    // still run with its own defaults and create no settings file.
    ZRTGlobalInfoInterface* getGlobalInfo() override { return nullptr; }
    ZRTMessageManagerInterface* getMessageManagerInterface() override { return nullptr; }
    ZRTModulationManager* getModulationManager() override { return nullptr; }
    ZRTParameterManagerInterface* getParameterManagerInterface() override { return nullptr; }
    ZRTPresetManagerInterface* getPresetManagerInterface() override { return nullptr; }
    ZRTRequestManagerInterface* getRequestManagerInterface() override { return nullptr; }
    ZRTAnalyticsManagerInterface* getAnalyticsManagerInterface() override { return nullptr; }
    ZRTSessionInfo* getSessionInfo() override { return nullptr; }
    ZRTThreadPoolManagerInterface* getThreadPoolManagerInterface() override { return nullptr; }
    ZRTGlobalFormatManager* getGlobalFormatManager() override { return nullptr; }
    ZRTLogger* getLogger() override { return nullptr; }
    ZRTLoggerStream getLogStream() override { return ZRTLoggerStream (nullptr); }
    void fadeIn() override {}
    void waitForFadeout() override {}
    float getCurrentCPUUsage() override { return 0.0f; }
    void setCPUProfilingActive (bool) override {}
    float getLastBPM() override { return 120.0f; }
    bool didTimelineJustSkip() override { return false; }
    void performGlobalSessionStartActions() override {}
    void setIsLimiterOn (bool) override {}
    void setShouldOutputMidiFromGraph (bool) override {}
    bool hasProcessedAudio() const override { return true; }
    bool isBackgroundWorkRunning() const override { return true; }
};
} // namespace

// The cases fix the format. The id bracket appears only when an id is given, and levels 0 to 5
// print as five-character names. Each line of a text gets its own prefix, and CRLF counts as one
// break. Trailing spaces and one final break are dropped. An empty text or empty last line gives
// the bare prefix, while an empty line before others keeps the single space. Levels outside 0 to 5
// print INVLD.
TEST (LoggerFormat, EntriesFollowTheLineFormat)
{
    const juce::String id { "5e1b7a20" };
    const juce::String stamp { "[2024-05-01T13:07:09.042Z]" };

    struct Case
    {
        juce::String text;
        int level;
        bool withId;
        juce::String expected;
    };

    const Case cases[] = {
        { "text", 2, true, stamp + "[5e1b7a20][INFO ] text" },
        { "text", 3, false, stamp + "[WARN ] text" },
        { "", 4, false, stamp + "[ERROR]" },
        { "", 1, true, stamp + "[5e1b7a20][DEBUG]" },
        { "a\n\nb", 0, false, stamp + "[TRACE] a\n" + stamp + "[TRACE] \n" + stamp + "[TRACE] b" },
        { "one\r\ntwo", 5, false, stamp + "[FOCUS] one\n" + stamp + "[FOCUS] two" },
        { "trailing \n", 4, false, stamp + "[ERROR] trailing" },
        { "trailing  ", 4, false, stamp + "[ERROR] trailing" },
        { "two breaks\n\n", 4, false, stamp + "[ERROR] two breaks\n" + stamp + "[ERROR]" },
        { "  leading", 2, false, stamp + "[INFO ]   leading" },
        { "odd level", 9, false, stamp + "[INVLD] odd level" },
        { "negative level", -1, false, stamp + "[INVLD] negative level" },
    };

    // The time is passed in milliseconds, so every stamp is fixed, and a null id pointer drops the
    // id bracket.
    for (const auto& c : cases)
        EXPECT_EQ (ZRTLogger::_getFormattedLogMessageAt (sampleTime, c.text, c.level, c.withId ? &id : nullptr), c.expected)
            << c.text;
}

TEST (LoggerFormat, ATextOfManyLinesCostsNoMoreThanItsLength)
{
    // 400,000 line breaks: splitting by copying the rest of the text per line would copy about
    // 80 GB here and never finish in a test's time.
    constexpr int numLines = 400000;
    // The prefix is 33 characters. Each of the 399,999 empty lines adds 35 (the prefix, a space
    // and a break), and the last line adds 38, so the length is 399,999 × 35 + 38 = 14,000,003.
    const auto text = juce::String::repeatedString ("\n", numLines - 1) + "last";

    const auto formatted = ZRTLogger::_getFormattedLogMessageAt (sampleTime, text, 1, nullptr);

    const juce::String prefix { "[2024-05-01T13:07:09.042Z][DEBUG]" };
    EXPECT_TRUE (formatted.startsWith (prefix + " \n" + prefix + " \n"));
    EXPECT_TRUE (formatted.endsWith (" \n" + prefix + " last"));
    EXPECT_EQ (formatted.length(), (numLines - 1) * (prefix.length() + 2) + prefix.length() + 5);
}

TEST (LoggerFormat, SecondsCarryMillisecondsWithFixedWidth)
{
    struct Case
    {
        juce::int64 time;
        const char* stamp;
    };

    // Milliseconds always take three digits: 0 gives ".000" and 1 gives ".001", so stamps keep one
    // width.
    const Case cases[] = {
        { 1714568829500, "[2024-05-01T13:07:09.500Z]" },
        { 1714568820000, "[2024-05-01T13:07:00.000Z]" },
        { 1714568879999, "[2024-05-01T13:07:59.999Z]" },
        { 946684799001, "[1999-12-31T23:59:59.001Z]" },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (ZRTLogger::_getFormattedLogMessageAt (c.time, "x", 2, nullptr).startsWith (c.stamp)) << c.stamp;
}

TEST (LoggerFormat, TimeStampIsUtcWhateverTheLocalZoneAndItsDaylightSaving)
{
    // Around the spring and autumn switches of two zones.
    struct Case
    {
        const char* zone;
        juce::int64 time;
        const char* stamp;
    };

    const Case cases[] = {
        { "America/New_York", 1710055800000, "[2024-03-10T07:30:00.000Z]" },
        { "America/New_York", 1730612400000, "[2024-11-03T05:40:00.000Z]" },
        { "Europe/Berlin", 1711846800000, "[2024-03-31T01:00:00.000Z]" },
        { "Europe/Berlin", 1729990800000, "[2024-10-27T01:00:00.000Z]" },
        { "Australia/Lord_Howe", 1712412000000, "[2024-04-06T14:00:00.000Z]" },
    };

    for (const auto& c : cases)
    {
        // TZ goes back to its earlier value when this leaves scope at the end of each iteration.
        // tzset makes the C library reread TZ before formatting.
        const ScopedEnvironment zone ("TZ", c.zone);
        ::tzset();
        EXPECT_TRUE (ZRTLogger::_getFormattedLogMessageAt (c.time, "x", 2, nullptr).startsWith (c.stamp))
            << c.zone << " " << ZRTLogger::_getFormattedLogMessageAt (c.time, "x", 2, nullptr);
    }

    ::tzset(); // the zone of before
}

// Entries below the logger's level are dropped. FOCUS entries are written only when the logger's
// level is FOCUS, and at that level nothing else is written.
TEST (LoggerFilter, LevelTable)
{
    TemporarySupportFolder folder;
    CoreServicesHarness harness;
    auto* logger = harness.getLogger();

    // Row: the logger's level; column: the entry's level (TRACE..FOCUS); 1 = written.
    const char* table[] = { "111110", "011110", "001110", "000110", "000010", "000001" };

    for (int threshold = 0; threshold < 6; ++threshold)
    {
        logger->setLogLevel (threshold);

        for (int level = 0; level < 6; ++level)
            logger->writeToLog ("probe " + juce::String (threshold) + " " + juce::String (level), static_cast<ZRTLogLevel> (level));
    }

    const auto lines = readLogLines();

    for (int threshold = 0; threshold < 6; ++threshold)
        for (int level = 0; level < 6; ++level)
        {
            // The probe names both threshold and level, so each of the 36 entries is found on its
            // own by the end of its line.
            const auto probe = "probe " + juce::String (threshold) + " " + juce::String (level);
            const bool written = lines.indexOf ("[" + juce::String (getLogLevelText (level)) + "] " + probe, false) >= 0
                                 || std::any_of (lines.begin(), lines.end(), [&] (const juce::String& l) { return l.endsWith ("] " + probe); });
            EXPECT_EQ (written, table[threshold][level] == '1') << "level " << threshold << " entry " << level;
        }
}

// A static entry at TRACE must be written even under FOCUS. The regex allows nothing between the
// stamp and the level bracket, so it carries no id.
TEST (LoggerFilter, StaticEntriesBypassTheFilterAndCarryNoInstanceId)
{
    TemporarySupportFolder folder;
    CoreServicesHarness harness;
    harness.getLogger()->setLogLevel (ZRTLogLevel::Focus);

    ZRTLogger::writeToLogStatic ("static trace", ZRTLogLevel::Trace);
    const auto lines = readLogLines();
    const std::regex staticEntry (R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z\]\[TRACE\] static trace$)");
    EXPECT_TRUE (std::regex_match (lines[lines.size() - 1].toStdString(), staticEntry)) << lines[lines.size() - 1];
}

// The harness is scoped so that both banners are in the log before it is read. Every line must
// carry this logger's id at INFO.
TEST (LoggerBanner, StartAndEndBannersAtInfo)
{
    TemporarySupportFolder folder;
    juce::String id;

    {
        CoreServicesHarness harness;
        id = harness.getLogger()->getInstanceID();
    }

    EXPECT_TRUE (std::regex_match (id.toStdString(), std::regex ("[0-9a-f]{8}")));
    const auto lines = readLogLines();
    const auto prefix = std::regex (R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z\]\[)" + id.toStdString() + R"(\]\[INFO \] .*$)");

    for (const auto& line : lines)
        EXPECT_TRUE (std::regex_match (line.toStdString(), prefix)) << line;

    juce::StringArray texts;

    for (const auto& line : lines)
        texts.add (textOf (line));

    const juce::String rule { "=============================================================" };
    // The begin banner fills indices 0 to 18 and the end banner's three lines follow, 22 in all.
    // Indices 7, 9, 14 and 17 are not checked.
    ASSERT_EQ (texts.size(), 22);
    EXPECT_EQ (texts[0], rule);
    EXPECT_EQ (texts[1], "====================      BEGIN LOG      ====================");
    EXPECT_EQ (texts[2], rule);
    EXPECT_EQ (texts[3], "Pellix 1.3.0r14 Undefined");
    EXPECT_EQ (texts[4], "Instance ID: " + id);
    EXPECT_TRUE (std::regex_match (texts[5].toStdString(), std::regex ("Machine ID: [0-9a-f]{64}"))) << texts[5];
    EXPECT_TRUE (texts[6].startsWith ("Linux")) << texts[6];
    EXPECT_TRUE (texts[8].startsWith ("Memory: ") && texts[8].endsWith (" GB"));
    EXPECT_EQ (texts[10], juce::SystemStats::getJUCEVersion());
    // The whole line is checked because textOf gives an empty string here, which would not show
    // the single trailing space.
    EXPECT_TRUE (lines[11].endsWith ("[INFO ] ")); // blank line: the prefix and one space
    EXPECT_TRUE (texts[12].startsWith ("Host App: "));
    EXPECT_TRUE (texts[13].startsWith ("Executable: "));
    EXPECT_EQ (texts[15], "Log Level: INFO ");
    EXPECT_EQ (texts[16], "Log Crash Reports: false");
    EXPECT_EQ (texts[18], rule);
    EXPECT_EQ (texts[texts.size() - 3], rule);
    EXPECT_EQ (texts[texts.size() - 2], "====================       END LOG       ====================");
    EXPECT_EQ (texts[texts.size() - 1], rule);
}

TEST (LoggerBanner, NoBannersAtWarn)
{
    TemporarySupportFolder folder;
    // Level 3 is WARN, so the INFO banners are dropped like any other INFO entry.
    writeSettingsFile ("LOG_LEVEL=\"3\"");

    {
        CoreServicesHarness harness;
        harness.getLogger()->writeToLog ("dropped", ZRTLogLevel::Info);
        harness.getLogger()->writeToLog ("kept", ZRTLogLevel::Warn);
    }

    const auto log = ZRTLogger::getLogFile().loadFileAsString();
    EXPECT_FALSE (log.contains ("BEGIN LOG"));
    EXPECT_FALSE (log.contains ("END LOG"));
    EXPECT_FALSE (log.contains ("dropped"));
    EXPECT_TRUE (log.contains ("[WARN ] kept"));
}

TEST (LoggerSettings, StoresItsLevelBackAndTwoInstancesHaveDifferentIds)
{
    TemporarySupportFolder folder;
    CoreServicesHarness first;
    CoreServicesHarness second;

    EXPECT_NE (first.getLogger()->getInstanceID(), second.getLogger()->getInstanceID());
    // The first harness saved the default level, 2, into the settings file. Setting ERROR then
    // stores 4 into the settings tree. The -1 fallback would show a missing key.
    EXPECT_TRUE (first.getGlobalInfoObject().getGlobalSettingsFile().loadFileAsString().contains ("LOG_LEVEL=\"2\""));

    first.getLogger()->setLogLevel (ZRTLogLevel::Error);
    EXPECT_EQ (static_cast<int> (first.getGlobalInfoObject().getSetting (ZRTGlobalInfoDefines::LOG_LEVEL, -1)), 4);
}

TEST (LoggerSettings, LoggerMadeBeforeTheSettingsWorksWithDefaults)
{
    TemporarySupportFolder folder;
    EmptyProcessorInterface nothing;

    {
        // Made with no settings at all, it uses INFO and no crash reports, still writes the banner
        // and entries, and must create no settings file.
        ZRTLogger logger (&nothing);
        EXPECT_EQ (logger.getLogLevel(), ZRTLogLevel::Info);
        EXPECT_FALSE (logger.areCrashReportsEnabled());
        logger.writeToLog ("early entry", ZRTLogLevel::Warn);
    }

    const auto log = ZRTLogger::getLogFile().loadFileAsString();
    EXPECT_TRUE (log.contains ("BEGIN LOG"));
    EXPECT_TRUE (log.contains ("early entry"));
    EXPECT_FALSE (folder.getRoot().getChildFile ("Pellix/global.settings").exists());
}

TEST (LoggerTrim, TrimsOnlyAboveTenMebibytesToTheLastMebibyte)
{
    struct Case
    {
        juce::int64 size;
        bool trimmed;
    };

    // Trimming happens only strictly above the threshold; the threshold itself is kept whole.
    const Case cases[] = {
        { ZRTLogger::trimThresholdBytes - 1, false },
        { ZRTLogger::trimThresholdBytes, false },
        { ZRTLogger::trimThresholdBytes + 1, true },
        { ZRTLogger::trimThresholdBytes + 12345, true },
    };

    for (const auto& c : cases)
    {
        TemporarySupportFolder folder;
        const auto logFile = ZRTLogger::getLogFile();
        logFile.getParentDirectory().createDirectory();

        juce::MemoryBlock original (static_cast<size_t> (c.size));
        auto* bytes = static_cast<char*> (original.getData());

        // The letters repeat every 26 bytes, and the i / 4093 term shifts that cycle every 4093
        // bytes. A cut at the wrong offset therefore fails the memcmp instead of matching a copy
        // of the pattern.
        for (juce::int64 i = 0; i < c.size; ++i)
            bytes[i] = static_cast<char> ('a' + (i * 7 + i / 4093) % 26);

        ASSERT_TRUE (logFile.replaceWithData (original.getData(), original.getSize()));

        {
            EmptyProcessorInterface nothing;
            ZRTLogger logger (&nothing);
        }

        juce::MemoryBlock after;
        ASSERT_TRUE (logFile.loadFileAsData (after));
        const auto kept = c.trimmed ? ZRTLogger::trimKeepBytes : c.size;
        const auto* expectedStart = bytes + (c.size - kept);

        // The kept tail must open the file unchanged. The new banner must then start right after
        // it with '[', so the file ends up longer than the tail.
        ASSERT_GT (static_cast<juce::int64> (after.getSize()), kept) << c.size;
        EXPECT_EQ (std::memcmp (after.getData(), expectedStart, static_cast<size_t> (kept)), 0) << c.size;
        EXPECT_EQ (static_cast<const char*> (after.getData())[kept], '[') << c.size;

        // Nothing is left beside the log.
        EXPECT_EQ (logFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 1);
        // The first count skips hidden files and this one does not, so no hidden temporary from
        // the trim may be left either.
        EXPECT_EQ (logFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
    }
}

TEST (LoggerStream, SegmentsTable)
{
    using S = ZRTLoggerStream;

    struct Case
    {
        const char* name;
        std::function<void (ZRTLoggerStream&)> write;
        juce::StringArray expected; // "LEVEL|text" per entry, in order
    };

    // The cases fix the stream rules. Text with no level is ERROR. A change of level writes the
    // pending segment, while the same level again joins the text. A flush writes and keeps the
    // level. A level alone writes an empty entry. A double prints with six decimals. A flush with
    // nothing pending writes nothing.
    const Case cases[] = {
        { "no level is ERROR", [] (S& s) { s << "plain"; }, { "ERROR|plain" } },
        { "two levels two entries", [] (S& s) { s << S::info << "a" << S::warn << "b"; }, { "INFO |a", "WARN |b" } },
        { "same level joins", [] (S& s) { s << S::info << "a" << S::info << "b"; }, { "INFO |ab" } },
        { "after flush the last level", [] (S& s) { s << S::debug << "a" << S::flush << "b"; }, { "DEBUG|a", "DEBUG|b" } },
        { "level without text", [] (S& s) { s << S::warn; }, { "WARN |" } },
        { "numbers", [] (S& s) { s << S::focus << 42 << " " << 1.5 << " " << -3L; }, { "FOCUS|42 1.500000 -3" } },
        { "juce strings", [] (S& s) { s << S::trace << juce::String ("j") << std::string ("s"); }, { "TRACE|js" } },
        { "empty flush does nothing", [] (S& s) { s << S::flush << S::flush; }, {} },
    };

    for (const auto& c : cases)
    {
        TemporarySupportFolder folder;
        CoreServicesHarness harness;
        harness.getLogger()->setLogLevel (ZRTLogLevel::Trace);
        // The harness's banner lines are counted here so that they can be removed before
        // comparing.
        const auto before = readLogLines().size();

        {
            // The stream gets its own scope so that its destruction writes the pending segment.
            auto stream = harness.getLogStream();
            c.write (stream);
        }

        // FOCUS entries need the FOCUS level: write them again under it.
        if (c.expected.size() > 0 && c.expected[0].startsWith ("FOCUS"))
        {
            // Under TRACE the FOCUS entries were dropped, so only this second write appears among
            // the lines after the banner.
            harness.getLogger()->setLogLevel (ZRTLogLevel::Focus);
            auto stream = harness.getLogStream();
            c.write (stream);
        }

        auto lines = readLogLines();
        lines.removeRange (0, before);
        juce::StringArray got;

        for (const auto& line : lines)
        {
            // Harness entries carry an id, so the level sits after the second "][". Its five
            // characters include the padding, as in "INFO ".
            const auto level = line.fromFirstOccurrenceOf ("][", false, false).fromFirstOccurrenceOf ("][", false, false).substring (0, 5);
            got.add (level + "|" + textOf (line));
        }

        EXPECT_EQ (got, c.expected) << c.name;
    }
}

TEST (LoggerStream, TemporaryStreamWritesAtTheEndOfTheStatement)
{
    TemporarySupportFolder folder;
    CoreServicesHarness harness;

    // The temporary stream is destroyed at the end of the full expression, which writes the entry
    // before the next line reads the log.
    harness.getLogStream() << ZRTLoggerStream::warn << "one statement " << 3;

    EXPECT_TRUE (readLogLines()[readLogLines().size() - 1].endsWith ("[WARN ] one statement 3"));
}

// Eight threads each write 250 entries of 300 x's. Half go through the instance logger at WARN,
// with its id, and half through the static path at ERROR, without one. Every line must match
// whole, and there must be 2,000 of them.
TEST (LoggerThreads, ConcurrentWritersProduceWholeLines)
{
    TemporarySupportFolder folder;
    CoreServicesHarness harness;
    auto* logger = harness.getLogger();

    constexpr int threads = 8;
    constexpr int entriesPerThread = 250;
    const juce::String payload = juce::String::repeatedString ("x", 300);
    std::vector<std::thread> writers;

    for (int t = 0; t < threads; ++t)
        writers.emplace_back ([&, t]
        {
            for (int i = 0; i < entriesPerThread; ++i)
            {
                const auto text = "writer " + juce::String (t) + " entry " + juce::String (i) + " " + payload;

                if ((t + i) % 2 == 0)
                    logger->writeToLog (text, ZRTLogLevel::Warn);
                else
                    ZRTLogger::writeToLogStatic (text, ZRTLogLevel::Error);
            }
        });

    for (auto& w : writers)
        w.join();

    const std::regex entry (R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z\](\[[0-9a-f]{8}\])?\[(WARN |ERROR)\] writer \d+ entry \d+ x{300}$)");
    int entries = 0;

    for (const auto& line : readLogLines())
    {
        if (! line.contains ("writer "))
            continue;

        ++entries;
        EXPECT_TRUE (std::regex_match (line.toStdString(), entry)) << line.substring (0, 120);
    }

    EXPECT_EQ (entries, threads * entriesPerThread);
}

TEST (LoggerCrash, PreviousHandlersComeBackWhenTheLastLoggerGoes)
{
    TemporarySupportFolder folder;
    writeSettingsFile ("CRASH_LOG=\"1\"");

    struct sigaction custom {};
    // A lambda without captures converts to a plain function pointer, so handlers can be compared
    // by address.
    custom.sa_handler = [] (int) {};
    sigemptyset (&custom.sa_mask);
    struct sigaction original {};
    ASSERT_EQ (::sigaction (SIGSYS, &custom, &original), 0);

    auto currentHandler = []
    {
        struct sigaction now {};
        ::sigaction (SIGSYS, nullptr, &now);
        return now.sa_handler;
    };

    {
        // CRASH_LOG="1" makes the logger install its crash handler at construction, which replaces
        // the custom SIGSYS handler.
        auto first = std::make_unique<CoreServicesHarness>();
        EXPECT_TRUE (first->getLogger()->areCrashReportsEnabled());
        EXPECT_TRUE (ZRTLogger::getLogFile().loadFileAsString().contains ("Log Crash Reports: true"));
        EXPECT_NE (currentHandler(), custom.sa_handler);

        auto second = std::make_unique<CoreServicesHarness>();
        first.reset();
        // While any logger still records crashes the handler stays. Only after the last one goes
        // does the custom handler come back and isInstalled turn false.
        EXPECT_NE (currentHandler(), custom.sa_handler);
        second.reset();
    }

    EXPECT_EQ (currentHandler(), custom.sa_handler);
    EXPECT_FALSE (ZRTCrashHandler::isInstalled());
    ::sigaction (SIGSYS, &original, nullptr);
}

// Each logger holds its own share of the installed handler. The handler leaves only when no share
// is left, and a repeated disable gives back nothing.
TEST (LoggerCrash, DisablingGivesBackOnlyThisLoggersShareOfTheHandler)
{
    TemporarySupportFolder folder;

    struct sigaction custom {};
    custom.sa_handler = [] (int) {};
    sigemptyset (&custom.sa_mask);
    struct sigaction original {};
    ASSERT_EQ (::sigaction (SIGSYS, &custom, &original), 0);

    auto hostHandlerInPlace = [&custom]
    {
        struct sigaction now {};
        ::sigaction (SIGSYS, nullptr, &now);
        return now.sa_handler == custom.sa_handler;
    };

    {
        CoreServicesHarness first, second;
        first.getLogger()->enableCrashReports();
        second.getLogger()->enableCrashReports();
        EXPECT_FALSE (hostHandlerInPlace());

        // Twice: the second call has nothing left to give back.
        first.getLogger()->disableCrashReports();
        first.getLogger()->disableCrashReports();
        EXPECT_FALSE (first.getLogger()->areCrashReportsEnabled());
        EXPECT_TRUE (ZRTCrashHandler::isInstalled()) << "the other logger still records crashes";
        EXPECT_FALSE (hostHandlerInPlace());

        second.getLogger()->disableCrashReports();
        EXPECT_FALSE (ZRTCrashHandler::isInstalled());
        EXPECT_TRUE (hostHandlerInPlace());

        // And on again.
        first.getLogger()->enableCrashReports();
        EXPECT_TRUE (first.getLogger()->areCrashReportsEnabled());
        EXPECT_FALSE (hostHandlerInPlace());
    }

    EXPECT_TRUE (hostHandlerInPlace());
    ::sigaction (SIGSYS, &original, nullptr);
}

namespace
{
// Passes when the child was killed by a signal or exited with a non-zero code. A signal that the
// handler let pass would reach _Exit (0) and fail.
bool terminatedAbnormally (int status)
{
    return WIFSIGNALED (status) || (WIFEXITED (status) && WEXITSTATUS (status) != 0);
}
} // namespace

TEST (LoggerCrash, FatalSignalLeavesACrashEntryInTheLog)
{
    // Fast style forks without starting the program again, so the child uses this test's support
    // folder and settings file.
    GTEST_FLAG_SET (death_test_style, "fast");

    struct Case
    {
        int signal;
        const char* name;
    };

    const Case cases[] = {
        { SIGABRT, "SIGABRT" }, { SIGSEGV, "SIGSEGV" }, { SIGILL, "SIGILL" },
        { SIGFPE, "SIGFPE" },   { SIGBUS, "SIGBUS" },   { SIGSYS, "SIGSYS" },
    };

    for (const auto& c : cases)
    {
        TemporarySupportFolder folder;
        writeSettingsFile ("CRASH_LOG=\"1\"");

        EXPECT_EXIT (
            {
                CoreServicesHarness harness;
                ::raise (c.signal);
                std::_Exit (0);
            },
            terminatedAbnormally, "")
            << c.name;

        const auto lines = readLogLines();

        // Keeps the last matching line. The line before it must be the "Crash:" entry, whose date
        // is in day, month, year and 12-hour time.
        int exceptionLine = -1;

        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].endsWith ("Exception Type: " + juce::String (c.name) + " (" + juce::String (c.signal) + ")"))
                exceptionLine = i;

        ASSERT_GE (exceptionLine, 1) << c.name;
        const std::regex crash (R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z\]\[ERROR\] Crash: \d{1,2} [A-Z][a-z]{2} \d{4} \d{1,2}:\d\d:\d\d(am|pm)$)");
        EXPECT_TRUE (std::regex_match (lines[exceptionLine - 1].toStdString(), crash)) << lines[exceptionLine - 1];
        EXPECT_TRUE (lines[exceptionLine].startsWith ("[") && lines[exceptionLine].contains ("Z][ERROR] Exception Type: "));

        // The stack follows, every frame with the prefix.
        ASSERT_GT (lines.size(), exceptionLine + 2) << c.name;
        // At least two lines must follow, and the first stack frame must carry the ERROR prefix.
        EXPECT_TRUE (lines[exceptionLine + 1].contains ("Z][ERROR] ")) << lines[exceptionLine + 1];
    }
}

TEST (LoggerCrash, PreviousHandlerStillActsAfterTheEntry)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer holds back a signal raised inside a handler until the handler returns";
#endif
    GTEST_FLAG_SET (death_test_style, "fast");
    TemporarySupportFolder folder;
    writeSettingsFile ("CRASH_LOG=\"1\"");

    // The previous handler is installed before the harness. The crash entry must be written first,
    // and the previous handler must then still run and exit with 42.
    EXPECT_EXIT (
        {
            struct sigaction hostHandler {};
            hostHandler.sa_handler = [] (int) { std::_Exit (42); };
            sigemptyset (&hostHandler.sa_mask);
            ::sigaction (SIGABRT, &hostHandler, nullptr);

            CoreServicesHarness harness;
            ::raise (SIGABRT);
            std::_Exit (0);
        },
        ::testing::ExitedWithCode (42), "");

    EXPECT_TRUE (ZRTLogger::getLogFile().loadFileAsString().contains ("Exception Type: SIGABRT (6)"));
}

TEST (LoggerCrash, CrashWhileOtherThreadsLogKeepsEveryLineWhole)
{
    GTEST_FLAG_SET (death_test_style, "fast");
    TemporarySupportFolder folder;
    writeSettingsFile ("CRASH_LOG=\"1\"");

    EXPECT_EXIT (
        {
            CoreServicesHarness harness;
            std::atomic<bool> run { true };
            std::vector<std::thread> writers;

            for (int t = 0; t < 4; ++t)
                writers.emplace_back ([&run, t]
                {
                    // These static WARN entries keep going until the crash, so some may be
                    // interrupted by it.
                    for (int i = 0; run.load(); ++i)
                        ZRTLogger::writeToLogStatic ("writer " + juce::String (t) + " entry " + juce::String (i), ZRTLogLevel::Warn);
                });

            juce::Thread::sleep (20);
            ::raise (SIGSEGV);
            std::_Exit (0);
        },
        terminatedAbnormally, "");

    // Every line is one prefix and its text: nothing written meanwhile landed inside a line.
    const std::regex wholeLine (R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z\](\[[0-9a-f]{8}\])?\[(INFO |WARN |ERROR)\]( .*)?$)");
    int frames = 0;
    bool inCrash = false;

    for (const auto& line : readLogLines())
    {
        // Searches again from just past the first "Z][". Finding a second one means an entry was
        // written into the middle of another.
        const bool onePrefix = line.indexOf (line.indexOf ("Z][") + 1, "Z][") < 0;
        EXPECT_TRUE (std::regex_match (line.toStdString(), wholeLine) && onePrefix) << line.toStdString();

        if (line.contains ("[WARN ] "))
        {
            // Writer numbers run from 0 to 3, so one digit. A WARN line must end right after its
            // entry number, with nothing cut or appended.
            EXPECT_TRUE (std::regex_search (line.toStdString(), std::regex (R"(\] writer \d entry \d+$)"))) << line.toStdString();
        }

        if (line.contains ("Exception Type: SIGSEGV"))
            inCrash = true;
        else if (inCrash && line.contains ("[ERROR] "))
            ++frames;
    }

    EXPECT_TRUE (inCrash);
    EXPECT_GT (frames, 0);
}

TEST (LoggerCrash, SignalNamesAreTheSymbolicOnes)
{
    EXPECT_STREQ (ZRTCrashHandler::getSignalName (SIGSEGV), "SIGSEGV");
    EXPECT_STREQ (ZRTCrashHandler::getSignalName (SIGBUS), "SIGBUS");
    EXPECT_STREQ (ZRTCrashHandler::getSignalName (SIGSYS), "SIGSYS");
    // Signals outside the handled set, 0 included, give "Unknown".
    EXPECT_STREQ (ZRTCrashHandler::getSignalName (SIGUSR1), "Unknown");
    EXPECT_STREQ (ZRTCrashHandler::getSignalName (0), "Unknown");
}

namespace
{
bool makeLink (const juce::File& link, const juce::File& target)
{
    // The link stores the target's full path, which linkText reads back unchanged.
    return ::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
}

juce::String linkText (const juce::File& link)
{
    // readlink does not end the text with a NUL, so one byte is left spare and the returned length
    // is used. A failure gives an empty string.
    char text[4096] = {};
    const auto length = ::readlink (link.getFullPathName().toRawUTF8(), text, sizeof (text) - 1);
    return length < 0 ? juce::String() : juce::String::fromUTF8 (text, static_cast<int> (length));
}

// This variable both marks the child run and carries the child's support folder path.
constexpr const char* unprivilegedLoggerFlag = "PELLIX_LOGGER_LINK_CHILD";
} // namespace

// A link in the log's place, wherever it leads, is left as it is: nothing is appended, made,
// trimmed or copied through it, by the logger or by the crash handler, and the log goes nowhere.
TEST (LoggerLinks, ALinkInTheLogsPlaceIsLeftAloneAndNothingOutsideChanges)
{
    struct Case
    {
        const char* name;
        juce::int64 targetBytes; // -1: the link leads to nothing
    };

    // A target above the trim threshold checks that no trim acts through the link. A missing
    // target checks that the logger does not create it.
    const Case cases[] = {
        { "a link to a small file elsewhere", 13 },
        { "a link to a file elsewhere over the trim threshold", ZRTLogger::trimThresholdBytes + 4096 },
        { "a link to nothing elsewhere", -1 },
    };

    for (const auto& c : cases)
    {
        TemporarySupportFolder folder;
        pellix::test::TemporaryFolder outside ("pellix-outside");
        writeSettingsFile ("CRASH_LOG=\"1\"");

        const auto target = outside.file ("target.log");

        if (c.targetBytes >= 0)
        {
            juce::MemoryBlock content (static_cast<size_t> (c.targetBytes));
            content.fillWith ('t');
            ASSERT_TRUE (target.replaceWithData (content.getData(), content.getSize())) << c.name;
        }

        const auto logFile = ZRTLogger::getLogFile();
        ASSERT_TRUE (logFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (makeLink (logFile, target)) << c.name;
        const auto outsideBefore = describeFolder (outside.getRoot());

        {
            CoreServicesHarness harness;
            EXPECT_TRUE (harness.getLogger()->areCrashReportsEnabled()) << c.name;
            harness.getLogger()->writeToLog ("an entry of the instance", ZRTLogLevel::Error);
            ZRTLogger::writeToLogStatic ("an entry without instance", ZRTLogLevel::Error);
            // Goes through the crash handler's writing path without raising a signal.
            ZRTCrashHandler::writeCrashEntryForTesting (SIGSEGV);
        }

        EXPECT_EQ (linkText (logFile), target.getFullPathName()) << c.name;
        EXPECT_EQ (describeFolder (outside.getRoot()), outsideBefore) << c.name;
        // The link must be the only entry in the log folder afterwards: no new log and no
        // temporary.
        EXPECT_EQ (logFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1)
            << c.name << ": nothing is made beside the link";
    }
}

// Runs as the unprivileged user, started by the test below.
TEST (LoggerLinksUnprivilegedChild, MakeALogger)
{
    // Skipped unless the parent below started it, with the flag holding the support folder path.
    if (! pellix::test::isChildTestProcess (unprivilegedLoggerFlag))
        GTEST_SKIP() << "runs only as the child of LoggerLinks.TheAccessRepairNeverChangesTheRightsOfALinksTarget";

    const ScopedEnvironment support ("PELLIX_SUPPORT_DIR", std::string (std::getenv (unprivilegedLoggerFlag)));
    EmptyProcessorInterface nothing;
    ZRTLogger logger (&nothing);
    logger.writeToLog ("an entry", ZRTLogLevel::Error);
}

// The logger repairs a log it may not write by adding the owner's write right: through a link
// that would change the rights of a file anywhere that the user owns.
TEST (LoggerLinks, TheAccessRepairNeverChangesTheRightsOfALinksTarget)
{
    // chown needs root. The child then runs as the unprivileged user, who owns the support folders
    // and the read-only target, so adding the owner's write right through the link would change
    // the target's mode.
    if (::geteuid() != 0)
        GTEST_SKIP() << "runs as root and drops to an unprivileged user";

    constexpr uid_t nobody = 65534;
    pellix::test::TemporaryFolder root ("pellix-logger-link");
    const auto support = root.file ("support");
    const auto logs = support.getChildFile ("Pellix/Logs");
    const auto target = root.file ("outside/notes.txt");
    ASSERT_TRUE (logs.createDirectory());
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (target.replaceWithText ("the user's own read-only notes"));
    ASSERT_TRUE (makeLink (logs.getChildFile ("Pellix.log"), target));

    ::chmod (root.getRoot().getFullPathName().toRawUTF8(), 0755);

    for (const auto& owned : { support, support.getChildFile ("Pellix"), logs, target })
        ASSERT_EQ (::chown (owned.getFullPathName().toRawUTF8(), nobody, nobody), 0);

    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0444), 0);
    const auto before = describeFolder (target.getParentDirectory());

    const ScopedEnvironment flag (unprivilegedLoggerFlag, support.getFullPathName().toStdString());
    juce::ChildProcess child;
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    // setpriv switches the user and group ids and clears the supplementary groups before running
    // this same test executable, filtered to the child test.
    ASSERT_TRUE (child.start (juce::StringArray { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                                  exe, "--gtest_filter=LoggerLinksUnprivilegedChild.*" },
                              juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    // Reads until the child closes its output, so a full pipe never stalls it before the wait.
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (60000)) << output;
    ASSERT_EQ (child.getExitCode(), 0u) << output;
    // A skipped child would report 0 tests passed, so "1 test" shows that it really ran.
    ASSERT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;

    EXPECT_EQ (describeFolder (target.getParentDirectory()), before);
    EXPECT_EQ (linkText (logs.getChildFile ("Pellix.log")), target.getFullPathName());
}
