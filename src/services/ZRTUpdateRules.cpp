/*
 * Vets version strings and download addresses from the update service. A version must be exactly
 * three dot-separated digit runs; only then is it compared with the running version. A download
 * address passes as https with a host, or as loopback http while the API base is loopback http
 * too.
 */
#include "services/ZRTUpdateRules.h"

#include "core/ZRTVersion.h"
#include "core/ZRTVersionHelpers.h"

namespace
{
bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

bool hasBlankOrControl (const juce::String& text)
{
    // Iterating a juce::String yields wide characters: up to 0x20 covers space and every C0
    // control, and 0x7f is DEL.
    for (auto c : text)
        if (c <= 0x20 || c == 0x7f)
            return true;

    return false;
}

/** The host of an absolute http(s) address: between "://" and the first "/", "?" or "#",
    without user information and port. Empty when there is none. */
juce::String hostOf (const juce::String& url)
{
    const auto afterScheme = url.fromFirstOccurrenceOf ("://", false, false);
    auto authority = afterScheme.upToFirstOccurrenceOf ("/", false, false)
                         .upToFirstOccurrenceOf ("?", false, false)
                         .upToFirstOccurrenceOf ("#", false, false);

    // The last "@" ends the user part, so "a@b@host" leaves "host".
    if (authority.containsChar ('@'))
        authority = authority.fromLastOccurrenceOf ("@", false, false);

    // A bracketed literal keeps its brackets, so "[::1]:8080" gives "[::1]", the form
    // isLoopbackHost compares against.
    if (authority.startsWithChar ('['))
        return authority.upToFirstOccurrenceOf ("]", true, false);

    return authority.upToFirstOccurrenceOf (":", false, false);
}

bool isLoopbackHost (const juce::String& host)
{
    const auto lower = host.toLowerCase();
    return lower == "127.0.0.1" || lower == "localhost" || lower == "[::1]";
}

bool isLoopbackHttp (const juce::String& url)
{
    return url.startsWithIgnoreCase ("http://") && isLoopbackHost (hostOf (url));
}
} // namespace

bool ZRTUpdateRules::isAcceptableVersion (const std::string& text)
{
    int parts = 0;
    size_t start = 0;

    while (true)
    {
        // "1.10.0" yields "1", "10", "0" and passes; "1..0" or "1.2." yields an empty part and is
        // refused.
        const auto end = text.find ('.', start);
        const auto part = text.substr (start, end == std::string::npos ? std::string::npos : end - start);

        if (part.empty() || part.size() > (size_t) kMaxVersionPartDigits)
            return false;

        for (auto c : part)
            if (! isDigit (c))
                return false;

        if (part.size() > 1 && part[0] == '0')
            return false;

        ++parts;

        if (end == std::string::npos)
            break;

        start = end + 1;
    }

    return parts == 3;
}

bool ZRTUpdateRules::isAcceptableVersion (const juce::String& text)
{
    return isAcceptableVersion (text.toStdString());
}

bool ZRTUpdateRules::isNewerThanRunning (const juce::String& version)
{
    // Acceptance comes first, so the comparison only ever sees short, plain digit parts.
    return isAcceptableVersion (version) && ZRTVersionHelpers::_newVersionGreater (ZRTVersion::VERSION, version, false);
}

bool ZRTUpdateRules::isAcceptableDownloadAddress (const juce::String& url, const juce::String& apiBaseUrl)
{
    if (url.isEmpty() || hasBlankOrControl (url))
        return false;

    if (url.startsWithIgnoreCase ("https://"))
        return hostOf (url).isNotEmpty();

    // Only the base is trimmed; the address itself was already refused for any blank.
    return isLoopbackHttp (url) && isLoopbackHttp (apiBaseUrl.trim());
}
