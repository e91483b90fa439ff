#pragma once

#include "core/ZRTProcessorAccess.h"

#include <juce_core/juce_core.h>

#include <array>
#include <string_view>

class ZRTLoggerStream;

namespace ZRTPresetViewModelHelpers
{
/** Pack type names of "metadata.json", indexed by pack type. */
inline constexpr std::array<std::string_view, 5> PresetPackTypeStrings { "user", "list", "factory", "artist", "expansion" };
} // namespace ZRTPresetViewModelHelpers

/** One pack folder below "Presets". */
struct ZRTPresetPackData
{
    /** The folder's name without extension. */
    juce::String name;
    /** The folder's full path. */
    juce::String path;
    /** Every preset file below the folder. */
    juce::Array<juce::File> files;
    /** Index into PresetPackTypeStrings; 0 without a valid "metadata.json". */
    juce::int32 type = 0;
};

/** One preset of a pack, as the random-preset button collects its candidates. */
struct ZRTPreviousNextDetail
{
    juce::String packName;
    juce::String presetName;
    juce::String presetPath;
};

/** Lists the preset packs with their types, anew on every request. */
class ZRTPresetPacks : public ZRTProcessorAccess
{
public:
    static inline const juce::String METADATA_FILE_NAME { "metadata.json" };
    static inline const juce::String USER_PACK_NAME { "User" };

    explicit ZRTPresetPacks (ZRTProcessorInterface* processorInterface) noexcept
        : ZRTProcessorAccess (processorInterface) {}

    /** Every pack folder in natural name order, the pack named exactly "User" first; problems
        with a pack's metadata are logged and give type 0. Message thread; reads files. */
    juce::Array<ZRTPresetPackData> collectPresetPacks();

    /** The pack type "metadata.json" text names, 0 when it names none; what is wrong with it
        goes to `log`. Any thread. */
    static juce::int32 parsePackType (const juce::String& jsonText, ZRTLoggerStream& log);
};
