#include "presets/ZRTDiskPresetFavorites.h"

#include "core/ZRTFolderManager.h"
#include "core/ZRTLoggerStream.h"
#include "core/ZRTStringHelpers.h"
#include "platform/ZRTRegularFile.h"
#include "presets/ZRTPresetXml.h"

#include <string_view>

namespace
{
void noteExample (juce::StringArray& examples, std::string_view token)
{
    if (examples.size() >= ZRTDiskPresetFavorites::maxExamples)
        return;

    // Cut before decoding, as a token may be megabytes long, and at the start of a character:
    // the text is well-formed UTF-8, and half a character would not be.
    auto cut = std::min (token.size(), size_t { 4 * ZRTDiskPresetFavorites::maxExampleLength });

    while (cut < token.size() && (static_cast<unsigned char> (token[cut]) & 0xc0) == 0x80)
        --cut;

    const auto head = token.substr (0, cut);
    auto example = juce::String::fromUTF8 (head.data(), static_cast<int> (head.size()));
    example = ZRTStringHelpers::withoutControlCharacters (example);

    if (head.size() < token.size() || example.length() > ZRTDiskPresetFavorites::maxExampleLength)
        example = example.substring (0, ZRTDiskPresetFavorites::maxExampleLength) + "...";

    examples.addIfNotAlreadyThere (example);
}
} // namespace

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
    auto parsed = parse (ZRTPresetXml::decodeUtf8 (bytes.getData(), bytes.getSize()));
    favorites = std::move (parsed.favorites);

    if (const auto line = describeIgnored (parsed, file); line.isNotEmpty() && mProcessorInterface != nullptr)
        mProcessorInterface->getLogStream() << ZRTLoggerStream::warn << line;
}

ZRTDiskPresetFavorites::ParseResult ZRTDiskPresetFavorites::parse (const juce::String& text)
{
    ParseResult result;

    // An empty text has no token at all; otherwise n separators give n + 1 tokens. Split by
    // hand: the framework's tokeniser would make a string of every token, however many.
    if (text.isEmpty())
        return result;

    const std::string_view all (text.toRawUTF8(), text.getNumBytesAsUTF8());

    for (size_t start = 0;;)
    {
        const auto end = std::min (all.find (';', start), all.size());
        const auto token = all.substr (start, end - start);

        if (result.favorites.size() >= maxEntries)
        {
            // Empty tokens never name a preset: dropping them loses nothing.
            if (! token.empty())
            {
                ++result.pastMaxEntries;
                noteExample (result.examples, token);
            }
        }
        else if (const auto path = juce::String::fromUTF8 (token.data(), static_cast<int> (token.size()));
                 path.isNotEmpty() && juce::File::isAbsolutePath (path))
        {
            result.favorites.add (juce::File (path));
        }
        else
        {
            if (path.isNotEmpty())
            {
                ++result.notAbsolute;
                noteExample (result.examples, token);
            }

            result.favorites.add (juce::File());
        }

        if (end == all.size())
            break;

        start = end + 1;
    }

    return result;
}

juce::String ZRTDiskPresetFavorites::describeIgnored (const ParseResult& parsed, const juce::File& file)
{
    if (parsed.ignored() == 0)
        return {};

    juce::StringArray reasons;

    if (parsed.notAbsolute > 0)
        reasons.add (juce::String (parsed.notAbsolute) + " not absolute");

    if (parsed.pastMaxEntries > 0)
        reasons.add (juce::String (parsed.pastMaxEntries) + " past the first " + juce::String (maxEntries));

    juce::StringArray quoted;

    for (const auto& example : parsed.examples)
        quoted.add ("\"" + example + "\"");

    const auto count = parsed.ignored() == 1 ? juce::String ("1 entry") : juce::String (parsed.ignored()) + " entries";

    return "Favorites: ignored " + count + " (" + reasons.joinIntoString (", ")
         + "), e.g. " + quoted.joinIntoString (", ") + ": " + file.getFullPathName();
}
