#include "presets/ZRTDiskPresetFavorites.h"

#include "core/ZRTFolderManager.h"
#include "core/ZRTLoggerStream.h"
#include "platform/ZRTRegularFile.h"
#include "presets/ZRTPresetXml.h"

ZRTDiskPresetFavorites::ZRTDiskPresetFavorites (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface)
{
    const auto file = ZRTFolderManager::getAppFolder().getChildFile (FILE_NAME);
    const auto content = ZRTRegularFile::read (file, ZRTPresetXml::maxFileBytes);

    if (! content.wasRead())
    {
        // No favourites file is the normal case; anything else in its place is worth a line.
        if (content.status != ZRTRegularFile::Status::missing && mProcessorInterface != nullptr)
            mProcessorInterface->getLogStream() << ZRTLoggerStream::error << "Favorites file ignored ("
                                                << content.describeFailure() << "): " << file.getFullPathName();
        return;
    }

    const auto& bytes = content.bytes;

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
