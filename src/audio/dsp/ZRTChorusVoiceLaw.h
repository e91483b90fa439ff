#pragma once

#include "audio/dsp/ZRTPellix.h"

#include <cstddef>
#include <cstdint>

/** The voice counts the "VoiceCountOption" property chooses from. */
inline constexpr std::uint64_t CHORUS_VOICE_COUNT_OPTIONS[6] = { 2, 4, 8, 12, 16, 24 };

/** Plain per-chunk values the chorus law turns into engine settings: the mapped parameter
    values, the node properties and the resolved LFO rate. */
struct ZRTChorusLawInputs
{
    float timeNorm = 0.5f;          // TimeNorm, 0..1
    float modDepth = 0.5f;          // ModDepth, 0..1
    float modRandomize = 0.0f;      // ModRandomize, 0..1
    float width = 1.0f;             // Width, 0..1
    float feedback = 0.0f;          // Feedback, 0..0.99
    float lfoRateHz = 0.25f;        // from lfoRateHz() below
    int voiceCountOption = 1;       // "VoiceCountOption"
    bool smoothModeActive = true;   // "SmoothModeActive"
    bool modBypass = false;         // "ModBypass"
};

/** The chorus voice parameter law: voice count and mode, weights, output compensation and delay
    scale, LFO phases and static positions, the LFO rate, per-voice delay targets, the main-line
    delay and feedback, the engine's input filter and the display LFOs.

    Pure functions of the inputs and the engine; audio thread, never blocks or allocates. */
namespace ZRTChorusVoiceLaw
{
/** The LFO rate in Hz: the ModRate value itself under the Hz mapping (index 0); under a synced
    mapping the value is a division index of the inverted table (longest first) at tempo x
    scalar. A division outside the table is limited to it. */
float lfoRateHz (float modRateValue, int activeMappingIndex, double sampleRate, double tempo, double bpmScalar) noexcept;

/** VoiceCountOption limited to 0..5, as a voice count. */
std::size_t voiceCountFor (int voiceCountOption) noexcept;

/** The smooth-mode position curve: p limited to 0..1, e = 2p - 1, 0.5 (1 + sign(e) e^2). */
float positionCurve (float p) noexcept;

/** Applies the law to the engine for a chunk of numSamples (immediate: every target lands at
    once, as on playback start). */
void apply (ZRTPellix& engine, const ZRTChorusLawInputs& inputs, bool immediate, int numSamples) noexcept;

/** The rebuild part alone (count, mode, weights, gains, phases, static positions, reset). */
void rebuild (ZRTPellix& engine, std::size_t numVoices, std::int32_t smoothMode) noexcept;
} // namespace ZRTChorusVoiceLaw
