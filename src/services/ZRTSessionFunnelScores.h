#pragma once

#include "services/ZRTAnalyticsManagerInterface.h"

#include <cstdint>
#include <string>

/** What a session funnel measured, in the units its scores use. */
struct ZRTSessionFunnelMeasures
{
    std::int32_t searchesTriggered = 0;
    std::int32_t presetsSaved = 0;
    std::int32_t presetsLoaded = 0;
    std::int32_t parameterEdits = 0;
    std::int32_t macroEdits = 0;
    std::int32_t modulationsCreated = 0;
    std::int32_t depthModulationsCreated = 0;

    float editorOpenSeconds = 0.0f;
    float audioPreviewingSeconds = 0.0f;
    float audioEditorOpenSeconds = 0.0f;
    float audioEditorClosedSeconds = 0.0f;
    /** Wall-clock seconds since the funnel started. */
    float elapsedSeconds = 0.0f;

    ZRTFunnelCompletion completion = ZRTFunnelCompletion::Uninitialized;
};

/** The derived scores and classification of a session, computed in single precision. Inputs
    that are not finite or are negative count as 0, so every result is a finite number. */
struct ZRTSessionFunnelScores
{
    float decay = 1.0f;
    float macroScore = 0.0f;          // S0
    float editsIntensity = 0.0f;      // S1
    float browsingScore = 0.0f;       // H
    float total = 0.0f;               // Q
    float creationSuccess = 0.0f;
    float editorOpenRatio = 0.0f;
    bool successful = false;
    /** "balanced", "sound_design", "preset_focused", "browsing_only", "abandoned" or "unknown". */
    std::string sessionType;

    /** Pure function; any thread; allocates only the type text. */
    static ZRTSessionFunnelScores compute (const ZRTSessionFunnelMeasures& measures);
};
