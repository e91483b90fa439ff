/*
 * Turns each preset folder into a pack record and reads the pack's type from the "metadata.json"
 * inside it. collectPresetPacks walks the folders in the order ZRTFolderManager gives them and
 * fills name, path and files. It then hands the metadata text to parsePackType, which maps the
 * "type" string to its index in PresetPackTypeStrings. Any failure along the way is logged and
 * leaves type 0.
 */
#include "presets/ZRTPresetPacks.h"

#include "core/ZRTFolderManager.h"
#include "core/ZRTLoggerStream.h"
#include "platform/ZRTRegularFile.h"
#include "presets/ZRTPresetXml.h"

#include <nlohmann/json.hpp>

namespace
{
/** No pack's metadata comes near this; a larger file is not read. */
constexpr juce::int64 maxMetadataBytes = 1024 * 1024;
} // namespace

juce::int32 ZRTPresetPacks::parsePackType (const juce::String& jsonText, ZRTLoggerStream& log)
{
    // Parsing with no callback and exceptions off turns bad text into a discarded value instead of
    // a throw.
    const auto json = nlohmann::json::parse (jsonText.toStdString(), nullptr, false);

    if (json.is_discarded())
    {
        log << ZRTLoggerStream::error << "Pack metadata json parse failure" << ZRTLoggerStream::flush;
        return 0;
    }

    if (! json.is_object() || ! json.contains ("type") || ! json["type"].is_string())
    {
        log << ZRTLoggerStream::error << "Pack metadata json structure error" << ZRTLoggerStream::flush;
        return 0;
    }

    const auto& typeName = json["type"].get_ref<const std::string&>();
    const auto& names = ZRTPresetViewModelHelpers::PresetPackTypeStrings;

    // Matching is exact and case-sensitive: "artist" gives 3, while "Artist" falls through to the
    // warning and 0.
    for (size_t index = 0; index < names.size(); ++index)
        if (typeName == names[index])
            return static_cast<juce::int32> (index);

    log << ZRTLoggerStream::warn << "Got unexpected pack type name: " << juce::String::fromUTF8 (typeName.c_str())
        << ZRTLoggerStream::flush;
    return 0;
}

juce::Array<ZRTPresetPackData> ZRTPresetPacks::collectPresetPacks()
{
    juce::Array<ZRTPresetPackData> packs;
    auto log = mProcessorInterface->getLogStream();

    for (const auto& folder : ZRTFolderManager::getPresetFolders())
    {
        ZRTPresetPackData pack;
        pack.name = folder.getFileNameWithoutExtension();
        pack.path = folder.getFullPathName();
        pack.files = ZRTFolderManager::getPresetsForFolder (folder);

        if (pack.path.isNotEmpty() && juce::File (pack.path).isDirectory())
        {
            const auto metadata = juce::File (pack.path).getChildFile (METADATA_FILE_NAME);

            if (metadata.existsAsFile() && metadata.getFileName() == METADATA_FILE_NAME)
            {
                // Read only as a regular file: a named pipe in its place would block for ever.
                const auto read = ZRTRegularFile::read (metadata, maxMetadataBytes);

                // A failed read is logged with the same text as a JSON parse failure and leaves
                // type 0.
                if (! read.wasRead())
                    log << ZRTLoggerStream::error << "Pack metadata json parse failure" << ZRTLoggerStream::flush;
                else
                    pack.type = parsePackType (ZRTPresetXml::decodeUtf8 (read.bytes.getData(), read.bytes.getSize()), log);
            }
            else
            {
                log << ZRTLoggerStream::debug << "Did not get metadata.json from pack directory: " << pack.path
                    << ZRTLoggerStream::flush;
            }
        }
        else
        {
            log << ZRTLoggerStream::error << "Pack directory does not exist. path=" << pack.path << ZRTLoggerStream::flush;
        }

        // Each pack named exactly "User" goes to the front and every other pack keeps its folder
        // order after it. A missing directory still yields a pack, with type 0.
        if (pack.name == USER_PACK_NAME)
            packs.insert (0, pack);
        else
            packs.add (pack);
    }

    return packs;
}
