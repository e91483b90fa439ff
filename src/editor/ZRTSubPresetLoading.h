#pragma once

#include "core/ZRTStringHelpers.h"
#include "presets/ZRTSubPresetActions.h"

/** How the editor loads a sub-preset the user asked for, from wherever the request comes (the
    preset bar's menu and arrows, the top bar's random button). Message thread only. */
namespace ZRTSubPresetLoading
{
/** Loads `file` of `groupName` with a fade. A file that is there but cannot be read is named to
    the user, with `onlyOncePerFile` only the first time (the reason goes to the log). */
inline ZRTSubPresetActions::LoadOutcome loadOrReportUnreadable (ZRTSubPresetActions& actions, const juce::File& file,
                                                                const ZRTSubPresetActions::LoadFunction& loadFunction,
                                                                const juce::String& groupName, bool onlyOncePerFile)
{
    juce::String error;
    const auto outcome = actions.tryLoadSubPreset (file, loadFunction, groupName, true, error);

    if (outcome == ZRTSubPresetActions::LoadOutcome::unreadable)
        actions.reportUnreadableSubPreset (file, groupName, onlyOncePerFile);

    return outcome;
}

/** How a stored sub-preset name is shown: every run of control characters (line breaks, bells,
    escapes, which a name read from a file may hold) becomes one space, then the name is
    capitalised. */
inline juce::String toShownName (const juce::String& storedName)
{
    // Drawn raw, a line break splits the name over two lines and other controls draw as boxes.
    return ZRTStringHelpers::toCapitalizedCase (ZRTStringHelpers::withoutControlCharacters (storedName), true, true);
}

/** Whether the node still holds `loaded`, the group's last loaded file: as long as the name shown
    for the node is the one stored in that file (a whole preset or a save names the node anew).
    The stored name need not be the file's name, so only the file itself tells which one it is. */
inline bool isStillLoaded (const ZRTSubPresetActions::LoadedSubPreset& loaded, const juce::String& shownName)
{
    return loaded.file != juce::File() && toShownName (loaded.storedName).equalsIgnoreCase (shownName);
}
} // namespace ZRTSubPresetLoading
