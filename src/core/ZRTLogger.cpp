#include "core/ZRTLogger.h"

#include "core/ZRTCrashHandler.h"
#include "core/ZRTFolderManager.h"
#include "core/ZRTGlobalInfoDefines.h"
#include "core/ZRTGlobalInfoInterface.h"
#include "core/ZRTProcessorInterface.h"
#include "core/ZRTVersion.h"
#include "platform/ZRTAtomicFile.h"
#include "platform/ZRTPlatformLauncher.h"
#include "platform/ZRTRegularFile.h"
#include "platform/ZRTSystemInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

juce::CriticalSection ZRTLogger::mFileLock;

namespace
{
// The launcher sits below the logger and cannot name it: a failed launch reaches the log here.
[[maybe_unused]] const bool launcherLogsHere = []
{
    ZRTPlatformLauncher::setLogSink ([] (const juce::String& line) { ZRTLogger::writeToLogStatic (line, ZRTLogLevel::Warn); });
    return true;
}();
} // namespace

namespace
{
const juce::String bannerRule { "=============================================================" };

juce::String makeInstanceID()
{
    // A version-4 UUID as 32 lower-case hex digits; its last eight identify the instance.
    return juce::Uuid().toString().toLowerCase().getLastCharacters (8);
}

bool levelPassesFilter (int level, int threshold) noexcept
{
    const int focus = static_cast<int> (ZRTLogLevel::Focus);
    return level >= threshold && ((threshold == focus) == (level == focus));
}

/** What stands in the log's place, the entry itself (a link is not followed). */
bool lstatLogEntry (const juce::File& logFile, struct stat& info)
{
    return ::lstat (logFile.getFullPathName().toRawUTF8(), &info) == 0;
}
} // namespace

ZRTLogger::ZRTLogger (ZRTProcessorInterface* processorInterface)
    : mProcessorInterface (processorInterface),
      mInstanceID (makeInstanceID())
{
    auto* globalInfo = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr;

    if (globalInfo != nullptr && static_cast<bool> (globalInfo->getSetting (ZRTGlobalInfoDefines::CRASH_LOG, false)))
        enableCrashReports();

    const int storedLevel = globalInfo != nullptr
                                ? static_cast<int> (globalInfo->getSetting (ZRTGlobalInfoDefines::LOG_LEVEL, 2))
                                : static_cast<int> (ZRTLogLevel::Info);
    setLogLevel (storedLevel);

    const auto logFile = getLogFile();
    struct stat entry {};
    bool isLink = false;

    {
        const juce::ScopedLock sl (mFileLock);

        // Made as every entry is appended: never through a link in its place, which is left
        // alone (and the log then goes nowhere).
        if (! lstatLogEntry (logFile, entry) && logFile.getParentDirectory().createDirectory().wasOk())
            if (const int fd = ZRTRegularFile::openForAppend (logFile.getFullPathName().toRawUTF8()); fd >= 0)
                ::close (fd);

        isLink = lstatLogEntry (logFile, entry) && S_ISLNK (entry.st_mode);
        _trimLogFileIfNeeded (logFile);
    }

    // Its repair of access rights would change those of the link's target.
    if (! isLink)
        ZRTFolderManager::verifyReadWriteAccess (logFile);

    writeToLog (_buildStartBanner(), ZRTLogLevel::Info);
}

ZRTLogger::~ZRTLogger()
{
    writeToLog (bannerRule + "\n" + "====================       END LOG       ====================" + "\n" + bannerRule + "\n",
                ZRTLogLevel::Info);

    if (mCrashReportsEnabled.exchange (false))
        ZRTCrashHandler::release();
}

void ZRTLogger::writeToLog (const juce::String& text, ZRTLogLevel level)
{
    _writeEntryInt (text, static_cast<int> (level));
}

void ZRTLogger::_writeEntryInt (const juce::String& text, int level)
{
    if (! levelPassesFilter (level, mLogLevel.load (std::memory_order_relaxed)))
        return;

    _writeStringToLogFile (_getFormattedLogMessageAt (juce::Time::currentTimeMillis(), text, level, &mInstanceID));
}

void ZRTLogger::writeToLogStatic (const juce::String& text, ZRTLogLevel level)
{
    _writeStringToLogFile (_getFormattedLogMessageAt (juce::Time::currentTimeMillis(), text, static_cast<int> (level), nullptr));
}

void ZRTLogger::writeToLogStatic (const juce::String& text, ZRTLogLevel level, const juce::String& instanceID)
{
    _writeStringToLogFile (_getFormattedLogMessageAt (juce::Time::currentTimeMillis(), text, static_cast<int> (level), &instanceID));
}

ZRTPlatformLauncher::LogSink ZRTLogger::getLaunchFailureSink() const
{
    return [instanceID = mInstanceID] (const juce::String& line) { writeToLogStatic (line, ZRTLogLevel::Warn, instanceID); };
}

ZRTPlatformLauncher::LogSink ZRTLogger::launchFailureSinkOf (ZRTProcessorInterface* processorInterface)
{
    auto* logger = processorInterface != nullptr ? processorInterface->getLogger() : nullptr;
    return logger != nullptr ? logger->getLaunchFailureSink() : ZRTPlatformLauncher::LogSink();
}

void ZRTLogger::setLogLevel (ZRTLogLevel level)
{
    const juce::ScopedLock sl (mLock);
    mLogLevel.store (static_cast<int> (level), std::memory_order_relaxed);

    if (mProcessorInterface != nullptr)
        if (auto* globalInfo = mProcessorInterface->getGlobalInfo())
            globalInfo->setSetting (ZRTGlobalInfoDefines::LOG_LEVEL, static_cast<int> (level));
}

void ZRTLogger::enableCrashReports()
{
    const juce::ScopedLock sl (mLock);

    if (mCrashReportsEnabled.load())
        return;

    if (ZRTCrashHandler::acquire (getLogFile()))
        mCrashReportsEnabled = true;
    else
        ZRTCrashHandler::release();
}

void ZRTLogger::disableCrashReports()
{
    const juce::ScopedLock sl (mLock);

    if (mCrashReportsEnabled.exchange (false))
        ZRTCrashHandler::release();
}

juce::File ZRTLogger::getLogFile()
{
    return ZRTFolderManager::getAppFolder().getChildFile ("Logs").getChildFile ("Pellix.log");
}

juce::String ZRTLogger::_getFormattedLogMessage (const juce::String& text, ZRTLogLevel level,
                                                 std::optional<const juce::String> instanceID)
{
    return _getFormattedLogMessageAt (juce::Time::currentTimeMillis(), text, static_cast<int> (level),
                                      instanceID.has_value() ? &*instanceID : nullptr);
}

juce::String ZRTLogger::_getFormattedLogMessageAt (juce::int64 millisecondsSinceEpoch, const juce::String& text,
                                                   int level, const juce::String* instanceID)
{
    // UTC straight from the clock (no local-time round trip, so no hour off around a DST change).
    auto seconds = static_cast<std::time_t> (millisecondsSinceEpoch / 1000);
    auto millis = static_cast<int> (millisecondsSinceEpoch % 1000);

    if (millis < 0)
    {
        millis += 1000;
        --seconds;
    }

    std::tm utc {};
    ::gmtime_r (&seconds, &utc);

    char stamp[64];
    std::snprintf (stamp, sizeof (stamp), "%04d-%02d-%02dT%02d:%02d:%06.03fZ", utc.tm_year + 1900, utc.tm_mon + 1,
                   utc.tm_mday, utc.tm_hour, utc.tm_min, (utc.tm_sec % 60) + millis / 1000.0);

    juce::String prefix;
    prefix << "[" << stamp << "]";

    if (instanceID != nullptr)
        prefix << "[" << *instanceID << "]";

    prefix << "[" << getLogLevelText (level) << "]";

    // One pass: every line ("\n" or "\r\n" ends it) gets the prefix. Long texts with many
    // lines must cost no more than their length.
    const std::string prefixBytes = prefix.toStdString() + " ";
    const auto* bytes = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();

    std::string joined;
    joined.reserve (size + prefixBytes.size() * 4 + 16);
    size_t lineStart = 0;

    while (lineStart < size)
    {
        const auto* found = static_cast<const char*> (std::memchr (bytes + lineStart, '\n', size - lineStart));
        const auto lineEnd = found != nullptr ? static_cast<size_t> (found - bytes) : size;
        auto contentEnd = lineEnd;

        if (found != nullptr && contentEnd > lineStart && bytes[contentEnd - 1] == '\r')
            --contentEnd;

        joined += prefixBytes;
        joined.append (bytes + lineStart, contentEnd - lineStart);

        if (found == nullptr)
            break;

        joined += '\n';
        lineStart = lineEnd + 1;
    }

    auto result = juce::String::fromUTF8 (joined.data(), static_cast<int> (joined.size()));
    result = result.trim();
    return result.isEmpty() ? prefix : result;
}

void ZRTLogger::_writeStringToLogFile (const juce::String& text)
{
    const auto path = getLogFile().getFullPathName();
    const auto bytes = (text + "\n").toStdString();

    const juce::ScopedLock sl (mFileLock);

    // One append per entry: concurrent writers in other processes never split a line either.
    // Only a regular file is the log, opened without blocking (the message thread writes at
    // construction): a pipe with a reader, or a device, is left alone.
    int fd = ZRTRegularFile::openForAppend (path.toRawUTF8());

    // Entries written before any logger made the folder (a bad settings file is read first)
    // would otherwise be lost.
    if (fd < 0 && errno == ENOENT && juce::File (path).getParentDirectory().createDirectory().wasOk())
        fd = ZRTRegularFile::openForAppend (path.toRawUTF8());

    if (fd < 0)
        return;

    const char* data = bytes.data();
    size_t size = bytes.size();

    while (size > 0)
    {
        const auto written = ::write (fd, data, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            break;

        data += written;
        size -= static_cast<size_t> (written);
    }

    ::close (fd);
}

void ZRTLogger::_trimLogFileIfNeeded (const juce::File& logFile)
{
    // Only a regular file of our own is trimmed: through a link the trim would read a file
    // anywhere and put a copy of it in the link's place.
    if (struct stat info {}; ! lstatLogEntry (logFile, info) || ! S_ISREG (info.st_mode) || info.st_size <= trimThresholdBytes)
        return;

    const auto tail = ZRTRegularFile::readLast (logFile, trimKeepBytes);

    if (tail.wasRead() && ZRTAtomicFile::replaceContent (logFile, tail.bytes.getData(), tail.bytes.getSize()))
        ZRTCrashHandler::logFileReplaced();
}

juce::String ZRTLogger::_buildStartBanner() const
{
    juce::String formatName { "Undefined" };

    if (mProcessorInterface != nullptr)
        if (auto* processor = mProcessorInterface->getProcessor())
            formatName = juce::AudioProcessor::getWrapperTypeDescription (processor->wrapperType);

    const auto memoryGB = (static_cast<juce::int64> (juce::SystemStats::getMemorySizeInMegabytes())) / 1024;

    juce::String banner;
    banner << bannerRule << "\n"
           << "====================      BEGIN LOG      ====================" << "\n"
           << bannerRule << "\n"
           << "Pellix" << " " << ZRTVersion::getVersionWithRevision() << " " << formatName << "\n"
           << "Instance ID: " << mInstanceID << "\n"
           << "Machine ID: " << ZRTSystemInfo::getMachineID() << "\n"
           << ZRTSystemInfo::getOperatingSystemName().trim() << "\n"
           << ZRTSystemInfo::getCpuDescription().trim() << "\n"
           << "Memory: " << juce::String (memoryGB) << " GB\n"
           << juce::SystemStats::getDeviceDescription().trim() << "\n"
           << juce::SystemStats::getJUCEVersion() << "\n\n"
           << "Host App: " << juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName() << "\n"
           << "Executable: " << juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName() << "\n\n"
           << "Log Level: " << getLogLevelText (mLogLevel.load()) << "\n"
           << "Log Crash Reports: " << (mCrashReportsEnabled.load() ? "true" : "false") << "\n\n"
           << bannerRule << "\n";
    return banner;
}
