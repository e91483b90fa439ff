#include "services/ZRTPendingEvents.h"

#include "core/ZRTFolderManager.h"
#include "core/ZRTLogger.h"
#include "platform/ZRTAtomicFile.h"
#include "platform/ZRTRegularFile.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

namespace
{
const juce::String extension { ".json" };

juce::Array<juce::File> storedFiles (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*" + extension);

    // The names start with the time of storing, written with a fixed width.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    return files;
}

/** False, with a log line, when the folder is a link: renaming and deleting in it would touch
    files anywhere. */
bool isOwnFolder (const juce::File& folder)
{
    if (struct stat info {}; ::lstat (folder.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode))
    {
        ZRTLogger::writeToLogStatic ("analytics: kept events folder " + folder.getFullPathName()
                                         + " is a link; left alone, no event kept or sent through it",
                                     ZRTLogLevel::Warn);
        return false;
    }

    return true;
}

void logSetAside (const juce::File& file, const juce::String& why)
{
    ZRTLogger::writeToLogStatic ("analytics: kept event " + file.getFileName() + " removed unsent: " + why, ZRTLogLevel::Warn);
}

juce::String nameFor (juce::int64 storedAtMs)
{
    return juce::String (storedAtMs).paddedLeft ('0', 15) + "-"
           + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()).paddedLeft ('0', 16) + extension;
}
} // namespace

juce::File ZRTPendingEvents::getFolder()
{
    return ZRTFolderManager::getAppFolder().getChildFile ("PendingEvents");
}

bool ZRTPendingEvents::store (const Event& event)
{
    const auto folder = getFolder();

    if (! isOwnFolder (folder) || (! folder.isDirectory() && folder.createDirectory().failed()))
        return false;

    const nlohmann::json record { { "event_name", event.name }, { "event_json", event.json }, { "stored_at", event.storedAtMs } };
    const auto text = record.dump (-1, ' ', false, nlohmann::json::error_handler_t::replace);

    // The next start would not read it.
    if (static_cast<juce::int64> (text.size()) > kMaxEventBytes)
        return false;

    if (! ZRTAtomicFile::replaceContent (folder.getChildFile (nameFor (event.storedAtMs)),
                                         juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()))))
        return false;

    auto files = storedFiles (folder);

    for (int i = 0; i < files.size() - kMaxStored; ++i)
        files.getReference (i).deleteFile();

    return true;
}

std::vector<ZRTPendingEvents::Event> ZRTPendingEvents::takeAll (juce::int64 nowMs)
{
    std::vector<Event> taken;
    const auto folder = getFolder();

    if (! folder.isDirectory() || ! isOwnFolder (folder))
        return taken;

    const auto files = storedFiles (folder);

    for (int i = 0; i < juce::jmin (files.size(), kMaxExamined); ++i)
    {
        const auto& file = files.getReference (i);

        // Renamed first: whoever renames it sends it; another instance finds it gone.
        const auto claimed = file.getSiblingFile ("." + file.getFileName() + ".taken-"
                                                  + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));

        if (std::rename (file.getFullPathName().toRawUTF8(), claimed.getFullPathName().toRawUTF8()) != 0)
            continue;

        // Only the regular file we wrote: a named pipe there would block the read for ever, a
        // link to a device or a huge file would fill memory. The entry itself goes in any case
        // (for a link, the link and never its target).
        const auto content = ZRTRegularFile::read (claimed, kMaxEventBytes, ZRTRegularFile::Links::refuse);
        claimed.deleteFile();

        if (! content.wasRead())
        {
            logSetAside (file, content.describeFailure());
            continue;
        }

        const auto record = nlohmann::json::parse (static_cast<const char*> (content.bytes.getData()),
                                                   static_cast<const char*> (content.bytes.getData()) + content.bytes.getSize(),
                                                   nullptr, false);

        if (! record.is_object())
        {
            logSetAside (file, "not an event");
            continue;
        }

        const auto name = record.find ("event_name");
        const auto json = record.find ("event_json");
        const auto storedAt = record.find ("stored_at");

        if (name == record.end() || ! name->is_string() || json == record.end() || ! json->is_object()
            || storedAt == record.end() || ! storedAt->is_number_integer())
        {
            logSetAside (file, "not an event");
            continue;
        }

        const auto age = nowMs - storedAt->get<juce::int64>();

        if (age < 0 || age > kMaxAgeMs)
            continue;

        taken.push_back ({ name->get<std::string>(), *json, storedAt->get<juce::int64>() });

        if (static_cast<int> (taken.size()) >= kMaxStored)
            break;
    }

    return taken;
}
