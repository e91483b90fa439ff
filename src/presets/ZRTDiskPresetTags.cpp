#include "presets/ZRTDiskPresetTags.h"

#include "core/ZRTFolderManager.h"
#include "core/ZRTLoggerStream.h"
#include "presets/ZRTPresetXml.h"

ZRTDiskPresetTags::ZRTDiskPresetTags (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface)
{
    for (const auto& pack : ZRTFolderManager::getPresetFolders())
    {
        for (const auto& file : ZRTFolderManager::getPresetsForFolder (pack))
        {
            const auto parsed = ZRTPresetXml::parseFile (file);

            if (parsed.element == nullptr && mProcessorInterface != nullptr)
                mProcessorInterface->getLogStream() << ZRTLoggerStream::warn << "Preset tags: " << parsed.failure << ": "
                                                    << file.getFullPathName();

            tags[file] = readTags (parsed.element.get());
        }
    }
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

    result.removeString ("Favorites", true);
    return result;
}
