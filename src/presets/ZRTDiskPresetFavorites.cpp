#include "presets/ZRTDiskPresetFavorites.h"

#include "core/ZRTFolderManager.h"
#include "core/ZRTLoggerStream.h"
#include "presets/ZRTPresetXml.h"

ZRTDiskPresetFavorites::ZRTDiskPresetFavorites (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface)
{
    const auto file = ZRTFolderManager::getAppFolder().getChildFile (FILE_NAME);

    if (! file.existsAsFile())
        return;

    if (file.getSize() > ZRTPresetXml::maxFileBytes)
    {
        if (mProcessorInterface != nullptr)
            mProcessorInterface->getLogStream() << ZRTLoggerStream::error << "Favorites file too large, ignored: "
                                                << file.getFullPathName();
        return;
    }

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);

    juce::StringArray refused;
    favorites = parse (ZRTPresetXml::decodeUtf8 (bytes.getData(), bytes.getSize()), &refused);

    if (! refused.isEmpty() && mProcessorInterface != nullptr)
        for (const auto& path : refused)
            mProcessorInterface->getLogStream() << ZRTLoggerStream::warn << "Favorites: ignored a path that is not absolute: "
                                                << path;
}

juce::Array<juce::File> ZRTDiskPresetFavorites::parse (const juce::String& text, juce::StringArray* refusedPaths)
{
    juce::StringArray tokens;
    tokens.addTokens (text, ";", "");

    juce::Array<juce::File> result;

    for (const auto& token : tokens)
    {
        if (token.isNotEmpty() && juce::File::isAbsolutePath (token))
        {
            result.add (juce::File (token));
            continue;
        }

        if (token.isNotEmpty() && refusedPaths != nullptr)
            refusedPaths->add (token);

        result.add (juce::File());
    }

    return result;
}
