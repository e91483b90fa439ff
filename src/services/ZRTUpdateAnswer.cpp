/*
 * Turns the service's latest-version reply into a ZRTUpdateAnswer and prepares a changelog for
 * disk. parse rejects the whole reply when the JSON or its "version" fails, but only warns about a
 * bad forced version and silently skips optional fields of the wrong type. prepareChangelog
 * rewrites line ends and caps the size in a single byte pass that a caller can abort.
 */
#include "services/ZRTUpdateAnswer.h"

#include "services/ZRTRequestLoggingHelpers.h"
#include "services/ZRTUpdateRules.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// Takes exactly the std::string's byte count rather than stopping at a terminator.
juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}
} // namespace

std::optional<ZRTUpdateAnswer> ZRTUpdateAnswer::parse (const juce::String& body, juce::String& error, juce::String& warning)
{
    error.clear();
    warning.clear();

    // With exceptions off, a malformed body gives a discarded value instead of throwing; an empty
    // body, as from a missing responseText, ends here too.
    const auto json = nlohmann::json::parse (body.toStdString(), nullptr, false);

    if (json.is_discarded())
    {
        error = "the answer is not JSON";
        return std::nullopt;
    }

    if (! json.is_object())
    {
        error = "the answer is not a JSON object";
        return std::nullopt;
    }

    const auto version = json.find ("version");

    if (version == json.end() || ! version->is_string())
    {
        error = "the answer has no \"version\" text";
        return std::nullopt;
    }

    // Checked on the raw bytes, so that an embedded NUL or other trickery cannot hide.
    const auto& versionText = version->get_ref<const std::string&>();

    if (! ZRTUpdateRules::isAcceptableVersion (versionText))
    {
        error = "the answer's version is not usable: " + ZRTRequestLoggingHelpers::escapeServerText (fromUtf8 (versionText), 40).quoted();
        return std::nullopt;
    }

    ZRTUpdateAnswer answer;
    answer.mVersion = fromUtf8 (versionText);

    // A forced version that is absent or not a string keeps the default "0.0.0" with no warning;
    // only a string that fails isAcceptableVersion is reported.
    if (const auto forced = json.find ("last_forced_update_version"); forced != json.end() && forced->is_string())
    {
        const auto& forcedText = forced->get_ref<const std::string&>();

        if (ZRTUpdateRules::isAcceptableVersion (forcedText))
            answer.mForcedVersion = fromUtf8 (forcedText);
        else
            warning = "the answer's forced version is not usable, taken as 0.0.0: " + ZRTRequestLoggingHelpers::escapeServerText (fromUtf8 (forcedText), 40).quoted();
    }

    if (const auto changelog = json.find ("changelog"); changelog != json.end() && changelog->is_string())
        answer.mChangelog = fromUtf8 (changelog->get_ref<const std::string&>());

    if (const auto url = json.find ("download_url_mac"); url != json.end() && url->is_string())
        answer.mDownloadUrl = fromUtf8 (url->get_ref<const std::string&>());

    return answer;
}

bool ZRTUpdateAnswer::forcesUpdate() const
{
    return ZRTUpdateRules::isNewerThanRunning (mForcedVersion);
}

juce::String ZRTUpdateAnswer::withCrLfLineEnds (const juce::String& text)
{
    // With no stop callback the pass never returns empty, so value_or only satisfies the type; the
    // shortened flag is dropped.
    bool shortened = false;
    return prepareChangelog (text, shortened).value_or (juce::String());
}

std::optional<juce::String> ZRTUpdateAnswer::prepareChangelog (const juce::String& text, bool& shortened,
                                                               const std::function<bool()>& shouldStop)
{
    // One pass over the UTF-8 bytes: line breaks are ASCII, so no multi-byte sequence is split
    // by looking at single bytes.
    constexpr size_t stopCheckInterval = 64 * 1024;
    const auto* bytes = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();
    const auto limit = static_cast<size_t> (kMaxChangelogBytes);
    // Room for the note, should the text have to be shortened.
    const auto wholeLinesLimit = limit - std::strlen (kShortenedNote);

    std::string result;
    // Each line end may grow by one byte ("\n" to "\r\n"), hence the eighth of slack, but never
    // much beyond the cap.
    result.reserve (std::min (size + size / 8, limit + 64));
    size_t lastLineEnd = 0;
    shortened = false;

    for (size_t i = 0; i < size; ++i)
    {
        // A stop request ends the pass with nothing, so no partial text is ever returned.
        if (i % stopCheckInterval == 0 && shouldStop && shouldStop())
            return std::nullopt;

        const auto c = bytes[i];

        if (c == '\r' || c == '\n')
        {
            // A "\r\n" pair counts as one break, so "a\rb\nc\r\n" becomes "a\r\nb\r\nc\r\n", while
            // "\n\r" is two breaks.
            if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n')
                ++i;

            if (result.size() + 2 > limit)
            {
                shortened = true;
                break;
            }

            result += "\r\n";

            // lastLineEnd only moves while the text so far still leaves room for kShortenedNote,
            // so cutting back to it and appending the note stays within the cap.
            if (result.size() <= wholeLinesLimit)
                lastLineEnd = result.size();

            continue;
        }

        if (result.size() + 1 > limit)
        {
            shortened = true;
            break;
        }

        result += c;
    }

    // With a single line longer than the cap, lastLineEnd is still 0 and the result is the note
    // alone.
    if (shortened)
    {
        // Whole lines only, so that no character is cut in half either.
        result.resize (lastLineEnd);
        result += kShortenedNote;
    }

    return juce::String::fromUTF8 (result.data(), static_cast<int> (result.size()));
}
