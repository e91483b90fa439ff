/*
 * Fills `tags` with one entry per preset file taken up, walking the packs from the folder manager
 * in order and each pack's files in order, while `scanned` keeps the running totals. For each
 * file, the scan lambda does one of three things: past the file bound it ends the scan; over the
 * size bound it records an empty list without reading; otherwise it reads within the byte room
 * left and gets the tags through `readTags`. Read and parse failures warn per file, and the
 * oversize and stop warnings come once at the end, all only when there is a processor interface.
 */
#include "presets/ZRTDiskPresetTags.h"

#include "core/ZRTFolderManager.h"
#include "core/ZRTLoggerStream.h"
#include "core/ZRTStringHelpers.h"
#include "platform/ZRTRegularFile.h"
#include "presets/ZRTPresetXml.h"

namespace
{
/** Files named in a warning about many. */
constexpr int maxExamples = 2;

juce::String pathForLog (const juce::File& file)
{
    return ZRTStringHelpers::withoutControlCharacters (file.getFullPathName());
}
} // namespace

ZRTDiskPresetTags::ZRTDiskPresetTags (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface)
{
    juce::StringArray oversizedExamples;
    juce::File firstNotScanned;

    /** Reads one file's tags; false when the scan's bounds leave no room for it. */
    const auto scanFile = [&] (const juce::File& file)
    {
        // This is checked before anything else, so the file that would be one too many is neither
        // counted nor given an entry, and it becomes the first file not scanned.
        if (scanned.files >= maxScanFiles)
            return false;

        // The size of what a read would get, through any link: a big file costs one look.
        const auto size = file.getSize();

        // An oversized file counts toward the file bound but adds no bytes, and the scan goes on:
        // a 300 KiB file gets an empty tag list and the next file is still taken up.
        if (size > maxFileBytes)
        {
            ++scanned.files;
            ++scanned.oversized;

            if (oversizedExamples.size() < maxExamples)
                oversizedExamples.add (pathForLog (file));

            tags[file] = {};
            return true;
        }

        // The scan ends at the first file that does not fit: with 100 bytes of room left, a
        // 200-byte file stops it even if smaller files follow.
        const auto room = maxScanBytes - scanned.bytes;

        if (size > room)
            return false;

        ++scanned.files;
        // The read is capped at the smaller of the per-file bound and the room left, and the total
        // grows by the bytes actually read, not by `size`.
        const auto content = ZRTRegularFile::read (file, juce::jmin (maxFileBytes, room));
        scanned.bytes += static_cast<juce::int64> (content.bytes.getSize());

        ZRTPresetXml::ParseResult parsed;

        // A failed read becomes a parse result with no element and the read's failure text, so it
        // takes the same warning path and `readTags` gives it an empty list.
        if (content.wasRead())
            parsed = ZRTPresetXml::parseText (ZRTPresetXml::decodeUtf8 (content.bytes.getData(), content.bytes.getSize()));
        else
            parsed.failure = content.describeFailure();

        if (parsed.element == nullptr && mProcessorInterface != nullptr)
            mProcessorInterface->getLogStream() << ZRTLoggerStream::warn << "Preset tags: " << parsed.failure << ": "
                                                << file.getFullPathName();

        tags[file] = readTags (parsed.element.get());
        return true;
    };

    for (const auto& pack : ZRTFolderManager::getPresetFolders())
    {
        for (const auto& file : ZRTFolderManager::getPresetsForFolder (pack))
        {
            if (! scanFile (file))
            {
                scanned.stopped = true;
                firstNotScanned = file;
                break;
            }
        }

        // Later packs are not even listed.
        if (scanned.stopped)
            break;
    }

    if (mProcessorInterface == nullptr)
        return;

    if (scanned.oversized > 0)
        mProcessorInterface->getLogStream() << ZRTLoggerStream::warn << "Preset tags: " << scanned.oversized
                                            << (scanned.oversized == 1 ? " file" : " files") << " larger than "
                                            << maxFileBytes << " bytes not read for tags, e.g. "
                                            << oversizedExamples.joinIntoString (", ");

    if (scanned.stopped)
        mProcessorInterface->getLogStream() << ZRTLoggerStream::warn << "Preset tags: scan ended at its bound of "
                                            << maxScanFiles << " files or " << maxScanBytes << " bytes, after "
                                            << scanned.files << " files and " << scanned.bytes
                                            << " bytes; no tags from " << pathForLog (firstNotScanned) << " on";
}

juce::StringArray ZRTDiskPresetTags::readTags (const juce::XmlElement* document)
{
    juce::StringArray result;

    if (document == nullptr)
        return result;

    const auto* meta = ZRTPresetXml::findChildIgnoringCase (*document, "Meta");

    if (meta == nullptr)
        return result;

    const auto text = meta->getStringAttribute ("TAGS", "ERROR");
    result.addTokens (text, ";", "");

    for (auto& tag : result)
        tag = tag.toUpperCase();

    // Tags are upper-cased first, so a stored "Favorites" is already "FAVORITES" here and only a
    // case-insensitive removal drops it: "Bass;Favorites" gives ["BASS"].
    result.removeString ("Favorites", true);
    return result;
}
