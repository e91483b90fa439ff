#pragma once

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
} // namespace ZRTSubPresetLoading
