#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** What the update check and the installer download accept from the service before any of it
    becomes a folder name, a file name, a setting or an address to fetch. Pure functions; any
    thread; no allocation beyond the strings involved. */
namespace ZRTUpdateRules
{
/** A part of a version has at most this many digits, so every accepted version compares as
    plain integers and makes a short, harmless folder name. */
inline constexpr int kMaxVersionPartDigits = 6;

/** Three dot-separated runs of 1 to kMaxVersionPartDigits ASCII digits, without leading zeros
    (a lone "0" is fine): "1.10.0" yes; "1.4", "1.4.0-beta", "01.4.0", "../../x", "1.4.0/.."
    and "99999999999.0.0" no. */
bool isAcceptableVersion (const std::string& text);
bool isAcceptableVersion (const juce::String& text);

/** Whether `version` is acceptable and newer than the running version. */
bool isNewerThanRunning (const juce::String& version);

/** An absolute https address with a host. Plain http is accepted only for a loopback host
    (127.0.0.1, localhost, ::1), and only while the API base address itself is plain http on a
    loopback host: the local test service, never a real one. Blanks and control characters are
    refused anywhere in the address. */
bool isAcceptableDownloadAddress (const juce::String& url, const juce::String& apiBaseUrl);
} // namespace ZRTUpdateRules
