// Session scores and classification: a table of sessions against values worked out by hand
// from the scoring rules, plus hostile inputs that must still give finite numbers.
#include "services/ZRTJsonWrap.h"
#include "services/ZRTSessionFunnelScores.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
// One row of the table: a label for SCOPED_TRACE, the measures fed to compute, and the scores,
// success flag and session type worked out by hand; the expected total is not stored but taken as
// the sum of the three component scores.
struct ScoreCase
{
    const char* label;
    ZRTSessionFunnelMeasures measures;
    float macroScore;
    float editsIntensity;
    float browsingScore;
    float creationSuccess;
    bool successful;
    const char* sessionType;
};

// Sets only the editor-open time and lets an optional callback change any other field, so each row
// names just what differs from default-constructed measures.
ZRTSessionFunnelMeasures measures (float editorOpen, std::function<void (ZRTSessionFunnelMeasures&)> adjust = {})
{
    ZRTSessionFunnelMeasures m;
    m.editorOpenSeconds = editorOpen;

    if (adjust)
        adjust (m);

    return m;
}

// 10 * ln(1 + seconds) / ln(601), the audio term of the creation score.
float audioTerm (float seconds) { return std::min (10.0f * std::log1p (seconds) / std::log1p (600.0f), 10.0f); }

TEST (AnalyticsScores, TableOfSessions)
{
    // Expected values use decay = 1 - editorOpen / 1200 with a floor of 0.25. For example, 300 s
    // gives 0.75, so 10 parameter edits give 10 * 0.75 = 7.5. The 600 s and 900 s rows add a
    // factor of 1.1 on edits (10 * 0.5 * 1.1 = 5.5, 8 * 0.25 * 1.1 = 2.2). The 1000 s row adds 0.9
    // on the macro score (10 * 0.25 * 0.9 = 2.25). The 1300 s row adds 0.8 on browsing, where 5
    // searches weigh 2 each: 5 * 2 * 0.25 * 0.8 = 2.0.
    const ScoreCase cases[] = {
        { "nothing but the start", measures (0.0f), 0.0f, 0.0f, 0.0f, 0.0f, false, "abandoned" },
        { "editor open 300 s with 10 parameter edits",
          measures (300.0f, [] (auto& m) { m.parameterEdits = 10; }), 0.0f, 7.5f, 0.0f, 7.5f, false, "sound_design" },
        { "editor open 600 s: edits get the 1.1 factor, decay 0.5",
          measures (600.0f, [] (auto& m) { m.parameterEdits = 10; }), 0.0f, 5.5f, 0.0f, 5.5f, false, "sound_design" },
        { "editor open 900 s: decay at its floor 0.25",
          measures (900.0f, [] (auto& m) { m.parameterEdits = 8; }), 0.0f, 2.2f, 0.0f, 2.2f, false, "sound_design" },
        { "editor open 1000 s: macro score gets 0.9",
          measures (1000.0f, [] (auto& m) { m.presetsLoaded = 10; }), 2.25f, 0.0f, 0.0f, 2.25f, false, "preset_focused" },
        { "editor open 1300 s: browsing gets 0.8",
          measures (1300.0f, [] (auto& m) { m.searchesTriggered = 5; }), 0.0f, 0.0f, 2.0f, 1.0f, false, "unknown" },
        { "macro edits count twice, presets loaded once",
          measures (0.0f, [] (auto& m) { m.macroEdits = 2; m.presetsLoaded = 1; }), 5.0f, 0.0f, 0.0f, 5.0f, false, "preset_focused" },
        { "modulations weigh 3 and 4, presets saved 6",
          measures (0.0f, [] (auto& m) { m.modulationsCreated = 1; m.depthModulationsCreated = 1; m.presetsSaved = 1; }),
          0.0f, 13.0f, 0.0f, 10.0f, false, "sound_design" },
        { "three equal scores are balanced",
          measures (0.0f, [] (auto& m) { m.presetsLoaded = 4; m.parameterEdits = 4; m.searchesTriggered = 2; }),
          4.0f, 4.0f, 4.0f, 10.0f, false, "balanced" },
        { "searches alone are browsing",
          measures (0.0f, [] (auto& m) { m.searchesTriggered = 4; }), 0.0f, 0.0f, 8.0f, 4.0f, false, "browsing_only" },
        { "previewing 20 s reaches the browsing cap of 6",
          measures (0.0f, [] (auto& m) { m.audioPreviewingSeconds = 20.0f; }), 0.0f, 0.0f, 6.0f, 3.0f, false, "unknown" },
        { "previewing far longer stays at 6",
          measures (0.0f, [] (auto& m) { m.audioPreviewingSeconds = 5000.0f; }), 0.0f, 0.0f, 6.0f, 3.0f, false, "unknown" },
        { "successful with the closed-editor bonus of 5",
          measures (0.0f, [] (auto& m) { m.parameterEdits = 10; m.audioEditorOpenSeconds = 10.0f; m.audioEditorClosedSeconds = 60.0f; }),
          0.0f, 10.0f, 0.0f, 5.0f + audioTerm (70.0f) + 10.0f, true, "sound_design" },
        { "closed-editor bonus of 2 between 20 and 60 s",
          measures (0.0f, [] (auto& m) { m.parameterEdits = 4; m.audioEditorOpenSeconds = 10.0f; m.audioEditorClosedSeconds = 20.0f; }),
          0.0f, 4.0f, 0.0f, 2.0f + audioTerm (30.0f) + 4.0f, true, "sound_design" },
        { "not successful below 20 s with the editor closed",
          measures (0.0f, [] (auto& m) { m.parameterEdits = 4; m.audioEditorOpenSeconds = 10.0f; m.audioEditorClosedSeconds = 19.0f; }),
          0.0f, 4.0f, 0.0f, audioTerm (29.0f) + 4.0f, false, "sound_design" },
        { "leaving the product with under 30 s of audio costs 10",
          measures (0.0f, [] (auto& m) { m.completion = ZRTFunnelCompletion::ProductExit; m.audioEditorClosedSeconds = 29.0f; }),
          0.0f, 0.0f, 0.0f, -10.0f + 2.0f + audioTerm (29.0f), false, "abandoned" },
        { "the creation score never drops below -10",
          measures (0.0f, [] (auto& m) { m.completion = ZRTFunnelCompletion::ProductExit; }), 0.0f, 0.0f, 0.0f, -10.0f, false, "abandoned" },
        { "timing out with little audio costs nothing",
          measures (0.0f, [] (auto& m) { m.completion = ZRTFunnelCompletion::EngagementTimeout; m.audioEditorClosedSeconds = 5.0f; }),
          0.0f, 0.0f, 0.0f, audioTerm (5.0f), false, "abandoned" },
    };

    // In rows without audio the expected creation success is macro + edits + half of browsing: the
    // balanced row gives 4 + 4 + 4 / 2 = 10 and searches alone 8 / 2 = 4; the modulations row,
    // with edits of 3 + 4 + 6 = 13, expects only 10.
    for (const auto& c : cases)
    {
        // All rows share one set of assertions, so the label names the failing row.
        SCOPED_TRACE (c.label);
        const auto s = ZRTSessionFunnelScores::compute (c.measures);
        EXPECT_NEAR (s.macroScore, c.macroScore, 1.0e-4f);
        EXPECT_NEAR (s.editsIntensity, c.editsIntensity, 1.0e-4f);
        EXPECT_NEAR (s.browsingScore, c.browsingScore, 1.0e-4f);
        // The total must equal the sum of the three component expectations, so a row cannot set it
        // separately.
        EXPECT_NEAR (s.total, c.macroScore + c.editsIntensity + c.browsingScore, 1.0e-4f);
        // Audio rows feed open plus closed editor seconds to audioTerm (10 + 60 = 70); 60 s closed
        // adds 5, 20 s adds 2, 19 s adds nothing, and only rows with at least 20 s closed expect
        // success; a product exit costs 10 even alongside the bonus of 2, and with no audio it
        // sits at the floor of -10.
        EXPECT_NEAR (s.creationSuccess, c.creationSuccess, 1.0e-4f);
        EXPECT_EQ (s.successful, c.successful);
        EXPECT_EQ (s.sessionType, c.sessionType);
    }
}

TEST (AnalyticsScores, DecayFallsLinearlyToItsFloor)
{
    const std::pair<float, float> points[] = { { 0.0f, 1.0f }, { 300.0f, 0.75f }, { 450.0f, 0.625f },
                                               { 900.0f, 0.25f }, { 5000.0f, 0.25f } };

    for (const auto& [open, decay] : points)
        EXPECT_NEAR (ZRTSessionFunnelScores::compute (measures (open)).decay, decay, 1.0e-6f) << open;
}

// The ratio is editor-open seconds over elapsed seconds, 30 / 60 = 0.5; with zero elapsed time
// exactly 0 is expected instead of a division result.
TEST (AnalyticsScores, EditorOpenRatio)
{
    auto m = measures (30.0f);
    m.elapsedSeconds = 60.0f;
    EXPECT_FLOAT_EQ (ZRTSessionFunnelScores::compute (m).editorOpenRatio, 0.5f);

    m.elapsedSeconds = 0.0f;
    EXPECT_EQ (ZRTSessionFunnelScores::compute (m).editorOpenRatio, 0.0f);
}

// Whatever the measures hold, every score must be finite, creation success must lie within -10 to
// 30, macro and edits scores must not be negative and a session type must be named.
TEST (AnalyticsScores, HostileMeasuresGiveFiniteBoundedScores)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // The largest int32 count: macro edits weighing 2 already give more than an int can hold.
    constexpr auto most = std::numeric_limits<std::int32_t>::max();

    // Cases: all NaN; infinities with a tiny elapsed time that would inflate the open ratio;
    // negative times and counts; and every count at its maximum with huge audio times.
    const ZRTSessionFunnelMeasures cases[] = {
        measures (nan, [] (auto& m) { m.audioEditorOpenSeconds = nan; m.audioEditorClosedSeconds = nan; m.audioPreviewingSeconds = nan; m.elapsedSeconds = nan; }),
        measures (inf, [] (auto& m) { m.audioEditorOpenSeconds = inf; m.audioEditorClosedSeconds = -inf; m.audioPreviewingSeconds = inf; m.elapsedSeconds = 1.0e-30f; }),
        measures (-50.0f, [] (auto& m) { m.audioEditorOpenSeconds = -1.0f; m.parameterEdits = -5; m.presetsLoaded = -3; m.elapsedSeconds = -10.0f; }),
        measures (1.0e9f, [] (auto& m) {
            m.parameterEdits = most; m.macroEdits = most; m.modulationsCreated = most; m.depthModulationsCreated = most;
            m.presetsSaved = most; m.presetsLoaded = most; m.searchesTriggered = most;
            m.audioEditorOpenSeconds = 1.0e12f; m.audioEditorClosedSeconds = 1.0e12f; m.audioPreviewingSeconds = 1.0e12f; m.elapsedSeconds = 1.0f; }),
    };

    for (const auto& m : cases)
    {
        const auto s = ZRTSessionFunnelScores::compute (m);

        for (float value : { s.decay, s.macroScore, s.editsIntensity, s.browsingScore, s.total, s.creationSuccess, s.editorOpenRatio })
            EXPECT_TRUE (std::isfinite (value));

        EXPECT_GE (s.creationSuccess, -10.0f);
        EXPECT_LE (s.creationSuccess, 30.0f);
        EXPECT_GE (s.macroScore, 0.0f);
        EXPECT_GE (s.editsIntensity, 0.0f);
        EXPECT_FALSE (s.sessionType.empty());
    }
}

// Any JSON value other than an object must throw std::invalid_argument with exactly this text;
// reaching the line after the constructor fails the test.
TEST (AnalyticsPayload, WrapAcceptsOnlyObjects)
{
    for (const auto& value : { nlohmann::json (nullptr), nlohmann::json (3), nlohmann::json ("text"), nlohmann::json::array ({ 1, 2 }),
                               nlohmann::json (true) })
    {
        try
        {
            ZRTJsonWrap wrap (value);
            ADD_FAILURE() << "accepted " << value.dump();
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_STREQ (e.what(), "ZRTJsonWrap must be constructed with an object");
        }
    }

    // The later of two "b" entries is expected to win, and the keys come out in sorted order.
    const auto payload = make_payload ({ { "b", 1 }, { "a", "x" }, { "b", 2 } });
    EXPECT_EQ (payload.get().dump(), R"({"a":"x","b":2})");
}
} // namespace
