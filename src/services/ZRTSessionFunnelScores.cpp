/*
 * Turns a session's measured totals into weighted scores, a success flag, a creation score and a
 * session type, all in single precision. Inputs are sanitised first. Each score is scaled by a
 * decay that falls as the editor stays open. The type is picked by the first rule that matches.
 */
#include "services/ZRTSessionFunnelScores.h"

#include <algorithm>
#include <cmath>

namespace
{
// NaN, infinities and negatives all become 0, so the later logs and ratios see only finite values.
float nonNegative (float value) noexcept
{
    return std::isfinite (value) && value > 0.0f ? value : 0.0f;
}

float count (std::int32_t value) noexcept
{
    return value > 0 ? static_cast<float> (value) : 0.0f;
}
} // namespace

ZRTSessionFunnelScores ZRTSessionFunnelScores::compute (const ZRTSessionFunnelMeasures& m)
{
    ZRTSessionFunnelScores s;

    const float open = nonNegative (m.editorOpenSeconds);
    const float previewing = nonNegative (m.audioPreviewingSeconds);
    const float audioOpen = nonNegative (m.audioEditorOpenSeconds);
    const float audioClosed = nonNegative (m.audioEditorClosedSeconds);
    const float elapsed = nonNegative (m.elapsedSeconds);

    // Example: 450 s open gives 450/900 = 0.5 and a decay of 0.625; from 900 s on the decay stays
    // at 0.25.
    s.decay = 1.0f - 0.75f * std::clamp (open / 60.0f / 15.0f, 0.0f, 1.0f);

    s.macroScore = (2.0f * count (m.macroEdits) + count (m.presetsLoaded)) * s.decay * (open > 900.0f ? 0.9f : 1.0f);

    s.editsIntensity = (count (m.parameterEdits) + 3.0f * count (m.modulationsCreated)
                        + 4.0f * count (m.depthModulationsCreated) + 6.0f * count (m.presetsSaved))
                       * s.decay * (open >= 600.0f ? 1.1f : 1.0f);

    const float log1p20 = std::log1p (20.0f);
    // The preview term reaches its cap of 6 at 20 s of previewing, where the two logarithms are
    // equal.
    s.browsingScore = (std::min (6.0f * std::log1p (previewing) / log1p20, 6.0f) + 2.0f * count (m.searchesTriggered))
                      * s.decay * (open > 1200.0f ? 0.8f : 1.0f);

    const float s0 = s.macroScore;
    const float s1 = s.editsIntensity;
    const float h = s.browsingScore;
    s.total = s0 + s1 + h;

    s.successful = s.total >= 4.0f && audioOpen >= 10.0f && audioClosed >= 20.0f;

    // Leaving the product with under 30 s of audio in total costs 10 points.
    const float penalty = (m.completion == ZRTFunnelCompletion::ProductExit && audioOpen + audioClosed < 30.0f) ? -10.0f : 0.0f;
    const float closedBonus = audioClosed >= 60.0f ? 5.0f : (audioClosed >= 20.0f ? 2.0f : 0.0f);

    const float creation = penalty + closedBonus
                           + std::min (10.0f * std::log1p (audioOpen + audioClosed) / std::log1p (600.0f), 10.0f)
                           + std::min (0.5f * h + s0 + s1, 10.0f);
    s.creationSuccess = std::clamp (creation, -10.0f, 30.0f);

    const float maxS = std::max ({ s0, s1, h });
    const float minS = std::min ({ s0, s1, h });

    // Balanced means the spread between the highest and lowest score is under a quarter of the
    // highest: 4, 3.5 and 3.2 give 0.8 < 1.
    if (maxS >= 1.0f && s.total > 2.0f && 0.25f * maxS > maxS - minS)
        s.sessionType = "balanced";
    else if (maxS >= 1.0f && s1 > 1.3f * s0 && s1 > 1.3f * h)
        s.sessionType = "sound_design";
    else if (maxS >= 1.0f && s0 > 1.3f * s1 && s0 > 1.3f * h)
        s.sessionType = "preset_focused";
    else if (maxS >= 1.0f && s0 < 1.0f && s1 < 1.0f && h > 6.0f)
        s.sessionType = "browsing_only";
    else if (s.total < 1.0f && ! s.successful)
        s.sessionType = "abandoned";
    else
        s.sessionType = "unknown";

    s.editorOpenRatio = elapsed > 0.0f ? open / elapsed : 0.0f;

    if (! std::isfinite (s.editorOpenRatio))
        s.editorOpenRatio = 0.0f;

    return s;
}
