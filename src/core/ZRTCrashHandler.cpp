/*
 * Records fatal signals as one entry in the log file, then passes each signal on to the handler
 * that was there before. acquire and release keep an install count under installMutex. Only the
 * installing acquire opens the log descriptor and the frame pipe and takes the local time offset,
 * which the handler later reads only through atomics. In the handler, writeCrashEntry formats text
 * into the static entryBuffer through Writer. signalHandler then restores the previous action and
 * raises the signal again. logFileReplaced swaps the descriptor when the log file has been renamed
 * over.
 */
#include "core/ZRTCrashHandler.h"

#include "core/ZRTLogger.h"
#include "platform/ZRTRegularFile.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace
{
constexpr std::array<int, 6> handledSignals { SIGILL, SIGABRT, SIGFPE, SIGBUS, SIGSEGV, SIGSYS };
constexpr int maxFrames = 128;

// Serialises acquire, release, logFileReplaced and the test hook. The signal handler itself reads
// previousActions and the atomics without taking it.
std::mutex installMutex;
int installCount = 0;
// Slot i holds the action that was in place for handledSignals[i] before installation; it is
// restored by the last release or by the handler.
std::array<struct sigaction, handledSignals.size()> previousActions {};
std::string logFilePath;

// Atomic so the handler can read it while release or logFileReplaced swaps it; -1 makes
// writeCrashEntry write nothing.
std::atomic<int> logDescriptor { -1 };
// A non-blocking pipe that the handler reads each stack frame's text back from.
std::array<std::atomic<int>, 2> framePipe { -1, -1 };
std::atomic<long> localOffsetSeconds { 0 };
// Set by the first fault that is recorded and reset only by an acquire that installs, so each
// installation records at most one entry.
std::atomic<bool> handling { false };

// The entry is built here rather than on a possibly overflowed stack.
char entryBuffer[4096];

/** Appends text to the entry buffer; async-signal-safe. */
struct Writer
{
    char* data;
    size_t capacity;
    size_t length = 0;

    void text (const char* s) noexcept
    {
        while (*s != 0 && length < capacity)
            data[length++] = *s++;
    }

    // Builds the digits in reverse, pads them with zeros up to minDigits, then copies them out
    // last digit first. Example: -5 with minDigits 2 stores '5' and '0' and writes "-05".
    void number (long long value, int minDigits = 1) noexcept
    {
        char digits[24];
        int count = 0;
        const bool negative = value < 0;
        // Negating in unsigned arithmetic keeps the most negative long long representable;
        // negating the signed value would overflow.
        unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long> (value)
                                                : static_cast<unsigned long long> (value);

        do
        {
            digits[count++] = static_cast<char> ('0' + (magnitude % 10));
            magnitude /= 10;
        } while (magnitude != 0 && count < 23);

        while (count < minDigits && count < 23)
            digits[count++] = '0';

        if (negative && length < capacity)
            data[length++] = '-';

        while (count > 0 && length < capacity)
            data[length++] = digits[--count];
    }
};

struct CivilTime
{
    long long year;
    int month, day, hour, minute, second;
};

// Days since 1970-01-01 to a civil date (proleptic Gregorian); pure arithmetic, signal-safe.
CivilTime civilFromSeconds (long long seconds) noexcept
{
    long long days = seconds / 86400;
    long long rest = seconds % 86400;

    // Division truncates toward zero. For seconds -1 it yields days 0 and rest -1, which this
    // turns into rest 86399 and days -1, that is 23:59:59 on the previous day.
    if (rest < 0)
    {
        rest += 86400;
        --days;
    }

    // Trace for seconds 0: days 719468, era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306,
    // monthIndex 10. That gives day 1, month 1 and year 369 + 1600 + 1 = 1970.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // monthIndex 0 is March and 10 and 11 map to January and February, which is why those two
    // months add one to the year below.
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int> (dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = static_cast<int> (monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    return { year, month, day, static_cast<int> (rest / 3600), static_cast<int> ((rest % 3600) / 60),
             static_cast<int> (rest % 60) };
}

/** "[2024-05-01T13:07:09.042Z][ERROR] " */
void writePrefix (Writer& writer, const timespec& now) noexcept
{
    const auto utc = civilFromSeconds (now.tv_sec);
    const auto millis = static_cast<int> (now.tv_nsec / 1000000);

    writer.text ("[");
    writer.number (utc.year, 4);
    writer.text ("-");
    writer.number (utc.month, 2);
    writer.text ("-");
    writer.number (utc.day, 2);
    writer.text ("T");
    writer.number (utc.hour, 2);
    writer.text (":");
    writer.number (utc.minute, 2);
    writer.text (":");
    writer.number (utc.second, 2);
    writer.text (".");
    writer.number (millis, 3);
    writer.text ("Z][ERROR] ");
}

/** The framework's default date and time text: "1 May 2024 1:07:09pm", in local time. */
void writeLocalTime (Writer& writer, const timespec& now) noexcept
{
    static constexpr const char* months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const auto local = civilFromSeconds (now.tv_sec + localOffsetSeconds.load());
    const int hours12 = local.hour == 0 ? 12 : (local.hour <= 12 ? local.hour : local.hour - 12);

    writer.number (local.day);
    writer.text (" ");
    writer.text (months[(local.month - 1) % 12]);
    writer.text (" ");
    writer.number (local.year);
    writer.text (" ");
    writer.number (hours12);
    writer.text (":");
    writer.number (local.minute, 2);
    writer.text (":");
    writer.number (local.second, 2);
    writer.text (local.hour >= 12 ? "pm" : "am");
}

// Continues after partial writes until everything is written. An error or a zero-byte write ends
// the loop, and the remainder is lost.
void writeAll (int fd, const char* data, size_t size) noexcept
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);

        if (written <= 0)
            return;

        data += written;
        size -= static_cast<size_t> (written);
    }
}

void writeCrashEntry (int signalNumber) noexcept
{
    // Loaded once, so the whole entry goes to the same descriptor even if logFileReplaced swaps it
    // meanwhile.
    const int fd = logDescriptor.load();

    if (fd < 0)
        return;

    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);

    Writer writer { entryBuffer, sizeof (entryBuffer) };
    writePrefix (writer, now);
    writer.text ("Crash: ");
    writeLocalTime (writer, now);
    writer.text ("\n");
    writePrefix (writer, now);
    writer.text ("Exception Type: ");
    writer.text (ZRTCrashHandler::getSignalName (signalNumber));
    writer.text (" (");
    writer.number (signalNumber);
    writer.text (")\n");
    writeAll (fd, writer.data, writer.length);

    void* frames[maxFrames];
    const int numFrames = ::backtrace (frames, maxFrames);

    // Formatted once at the start of entryBuffer, over the header already written. Each frame's
    // Writer starts at prefix.length, so the prefix bytes stay in place and only the frame text
    // after them changes.
    Writer prefix { entryBuffer, sizeof (entryBuffer) };
    writePrefix (prefix, now);

    const int pipeIn = framePipe[0].load();
    const int pipeOut = framePipe[1].load();

    for (int i = 0; i < numFrames; ++i)
    {
        // Each frame's text is fetched through the pipe and written together with its prefix,
        // so that entries other threads write meanwhile never land inside a line.
        Writer line { entryBuffer, sizeof (entryBuffer), prefix.length };

        if (pipeIn >= 0 && pipeOut >= 0)
        {
            ::backtrace_symbols_fd (frames + i, 1, pipeOut); // ends the line itself

            // The pipe is non-blocking, so read returns -1 once the frame's text has all been
            // taken instead of waiting. The loop also stops when the buffer is full.
            while (line.length < line.capacity)
            {
                const auto got = ::read (pipeIn, line.data + line.length, line.capacity - line.length);

                if (got <= 0)
                    break;

                line.length += static_cast<size_t> (got);
            }

            // Drop what did not fit, keeping the line whole.
            char rest[256];
            while (::read (pipeIn, rest, sizeof (rest)) > 0) {}

            // A full buffer means the text was cut, so its last byte becomes the line's newline.
            if (line.length == line.capacity)
                line.data[line.capacity - 1] = '\n';

            writeAll (fd, line.data, line.length);
        }
        else
        {
            // Without the pipe, the prefix and the frame text are two separate writes, so another
            // thread's line can land between them.
            writeAll (fd, prefix.data, prefix.length);
            ::backtrace_symbols_fd (frames + i, 1, fd);
        }
    }
}

int indexOfSignal (int signalNumber) noexcept
{
    for (size_t i = 0; i < handledSignals.size(); ++i)
        if (handledSignals[i] == signalNumber)
            return static_cast<int> (i);

    return -1;
}

// With SA_NODEFER, a fault inside the handler is delivered again at once; that nested call skips
// the entry because handling is already true, and goes on to restore and re-raise.
void signalHandler (int signalNumber)
{
    // A second fault while recording the first goes straight to the previous handler.
    if (! handling.exchange (true))
        writeCrashEntry (signalNumber);

    const int index = indexOfSignal (signalNumber);
    struct sigaction action {};

    // An unknown signal or a previously ignored one gets the default action, so the re-raised
    // signal is not ignored.
    if (index >= 0 && previousActions[static_cast<size_t> (index)].sa_handler != SIG_IGN)
        action = previousActions[static_cast<size_t> (index)];
    else
        action.sa_handler = SIG_DFL;

    ::sigaction (signalNumber, &action, nullptr);
    ::raise (signalNumber);
    ::kill (::getpid(), SIGKILL);
}

long currentLocalOffsetSeconds()
{
    const std::time_t now = std::time (nullptr);
    std::tm local {};
    ::localtime_r (&now, &local);
    return local.tm_gmtoff;
}

int openLogDescriptor()
{
    return ZRTRegularFile::openForAppend (logFilePath.c_str());
}
} // namespace

bool ZRTCrashHandler::acquire (const juce::File& logFile)
{
    const std::lock_guard<std::mutex> lock (installMutex);

    // Only the call that takes the count from 0 to 1 installs; later calls return true without
    // reading logFile. The count rises even when installation fails, so every acquire needs a
    // release.
    if (installCount++ > 0)
        return true;

    // The descriptor is opened now, as the handler may not open files; the log's folder may
    // not exist yet when the first logger enables crash reports.
    logFile.getParentDirectory().createDirectory();
    logFilePath = logFile.getFullPathName().toStdString();
    logDescriptor = openLogDescriptor();
    localOffsetSeconds = currentLocalOffsetSeconds();

    // If the pipe cannot be made, both ends stay -1 and writeCrashEntry writes frames straight to
    // the log instead.
    if (int fds[2]; ::pipe2 (fds, O_CLOEXEC | O_NONBLOCK) == 0)
    {
        framePipe[0] = fds[0];
        framePipe[1] = fds[1];
    }
    handling = false;

    // The first call of backtrace loads its unwinder, which may allocate: do it now, not in the
    // signal handler.
    void* warmUp[2];
    ::backtrace (warmUp, 2);

    struct sigaction action {};
    action.sa_handler = signalHandler;
    sigemptyset (&action.sa_mask);
    // An empty mask together with SA_NODEFER leaves the signal unblocked inside signalHandler, so
    // the raise there is delivered at once.
    action.sa_flags = SA_NODEFER;

    bool ok = true;

    // Every signal is attempted even after a failure; ok turns false if any sigaction failed,
    // while the others stay installed.
    for (size_t i = 0; i < handledSignals.size(); ++i)
        ok = (::sigaction (handledSignals[i], &action, &previousActions[i]) == 0) && ok;

    return ok;
}

void ZRTCrashHandler::release()
{
    const std::lock_guard<std::mutex> lock (installMutex);

    if (installCount == 0 || --installCount > 0)
        return;

    for (size_t i = 0; i < handledSignals.size(); ++i)
        ::sigaction (handledSignals[i], &previousActions[i], nullptr);

    if (const int fd = logDescriptor.exchange (-1); fd >= 0)
        ::close (fd);

    for (auto& end : framePipe)
        if (const int fd = end.exchange (-1); fd >= 0)
            ::close (fd);
}

bool ZRTCrashHandler::isInstalled()
{
    const std::lock_guard<std::mutex> lock (installMutex);
    return installCount > 0;
}

void ZRTCrashHandler::logFileReplaced()
{
    const std::lock_guard<std::mutex> lock (installMutex);

    if (installCount == 0)
        return;

    // The new descriptor is opened before the old one is closed and goes in with a single
    // exchange, so the handler never finds -1 during the swap unless the open fails.
    const int fresh = openLogDescriptor();
    const int old = logDescriptor.exchange (fresh);

    if (old >= 0)
        ::close (old);

    localOffsetSeconds = currentLocalOffsetSeconds();
}

const char* ZRTCrashHandler::getSignalName (int signalNumber) noexcept
{
    switch (signalNumber)
    {
        case SIGILL:  return "SIGILL";
        case SIGABRT: return "SIGABRT";
        case SIGFPE:  return "SIGFPE";
        case SIGBUS:  return "SIGBUS";
        case SIGSEGV: return "SIGSEGV";
        case SIGSYS:  return "SIGSYS";
        default:      return "Unknown";
    }
}

const int* ZRTCrashHandler::getHandledSignals (int& count) noexcept
{
    count = static_cast<int> (handledSignals.size());
    return handledSignals.data();
}

// Holds installMutex so that release or logFileReplaced cannot close the descriptor mid-write.
// When nothing is installed the descriptor is -1, and nothing is written.
void ZRTCrashHandler::writeCrashEntryForTesting (int signalNumber)
{
    const std::lock_guard<std::mutex> lock (installMutex);
    writeCrashEntry (signalNumber);
}
