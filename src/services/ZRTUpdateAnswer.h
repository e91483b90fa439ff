#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

/** The service's answer to the latest-version request, read and checked as a whole before any
    part of it is used, so that a bad answer changes nothing at all.

    Plain value; any thread. */
struct ZRTUpdateAnswer
{
    /** "version": always an acceptable version (ZRTUpdateRules). */
    juce::String mVersion;
    /** "last_forced_update_version" when it is an acceptable version, otherwise "0.0.0". */
    juce::String mForcedVersion { "0.0.0" };
    /** "changelog" when it is a string. */
    std::optional<juce::String> mChangelog;
    /** "download_url_mac" when it is a string (not yet checked as an address). */
    std::optional<juce::String> mDownloadUrl;

    /** Whether the running version is older than the forced one, so that the update may not be
        skipped. */
    bool forcesUpdate() const;

    /** Reads a response body. Empty, with `error` set to a short reason for the log, when the
        body is not a JSON object or "version" is missing, not a string or not acceptable. A
        forced version that is present but unusable is noted in `warning` and reads "0.0.0". */
    static std::optional<ZRTUpdateAnswer> parse (const juce::String& body, juce::String& error, juce::String& warning);

    /** The most of a changelog that is written to disk, in UTF-8 bytes (a changelog is a page
        of release notes; a longer one is cut at a line end and closed with kShortenedNote). */
    static constexpr int kMaxChangelogBytes = 256 * 1024;
    static constexpr const char* kShortenedNote = "[The release notes are longer; the rest is left out.]";

    /** The changelog with every line ending ("\r\n", "\r" or "\n") written as "\r\n", in one
        pass over the text; shortened as prepareChangelog does. */
    static juce::String withCrLfLineEnds (const juce::String& text);

    /** The changelog as written to disk: "\r\n" line endings, at most kMaxChangelogBytes
        (shortened as described there, `shortened` tells). Empty when `shouldStop` returns true,
        which is asked now and then during the pass. Any thread. */
    static std::optional<juce::String> prepareChangelog (const juce::String& text, bool& shortened,
                                                         const std::function<bool()>& shouldStop = {});
};
