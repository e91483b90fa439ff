#pragma once

#include <juce_core/juce_core.h>

/** Where the machine-wide support folder lives on this platform. */
class ZRTSupportPaths
{
public:
    /** PELLIX_SUPPORT_DIR when set and not empty (it replaces the root whole; a relative path
        counts from the working folder), otherwise $XDG_DATA_HOME/Quorvel when that is an
        absolute path other than the file-system root, otherwise <home>/.local/share/Quorvel
        (see `getHomeFolder`). With no home known it is `getUnavailableRoot()`, and a line on
        stderr says so, once per process. Nothing is created. Any thread. */
    static juce::File getSupportRoot();

    /** HOME when it names an existing folder other than the file-system root; otherwise (an
        empty HOME as an unset one) the account's home from the password database, under the
        same condition; otherwise the default File: no home known. */
    static juce::File getHomeFolder();

    /** The support root when no home is known: below /dev/null, which is not a folder, so that
        no user, root included, can create anything there. Every path built from it fails to
        open or be created, where a root built from an empty home would make its folders at the
        file-system root. */
    static juce::File getUnavailableRoot();

    /** True for the unavailable root and everything below it: nothing there is to be read,
        written or created. */
    static bool isUnavailable (const juce::File& file);
};
