#include "services/ZRTPendingEvents.h"

#include "core/ZRTFolderManager.h"
#include "platform/ZRTAtomicFile.h"

#include <algorithm>
#include <cstdio>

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

    if (! folder.isDirectory() && folder.createDirectory().failed())
        return false;

    const nlohmann::json record { { "event_name", event.name }, { "event_json", event.json }, { "stored_at", event.storedAtMs } };
    const auto text = record.dump (-1, ' ', false, nlohmann::json::error_handler_t::replace);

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

    if (! folder.isDirectory())
        return taken;

    for (const auto& file : storedFiles (folder))
    {
        // Renamed first: whoever renames it sends it; another instance finds it gone.
        const auto claimed = file.getSiblingFile ("." + file.getFileName() + ".taken-"
                                                  + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));

        if (std::rename (file.getFullPathName().toRawUTF8(), claimed.getFullPathName().toRawUTF8()) != 0)
            continue;

        const auto text = claimed.loadFileAsString().toStdString();
        claimed.deleteFile();

        const auto record = nlohmann::json::parse (text, nullptr, false);

        if (! record.is_object())
            continue;

        const auto name = record.find ("event_name");
        const auto json = record.find ("event_json");
        const auto storedAt = record.find ("stored_at");

        if (name == record.end() || ! name->is_string() || json == record.end() || ! json->is_object()
            || storedAt == record.end() || ! storedAt->is_number_integer())
            continue;

        const auto age = nowMs - storedAt->get<juce::int64>();

        if (age < 0 || age > kMaxAgeMs)
            continue;

        taken.push_back ({ name->get<std::string>(), *json, storedAt->get<juce::int64>() });

        if (static_cast<int> (taken.size()) >= kMaxStored)
            break;
    }

    return taken;
}
