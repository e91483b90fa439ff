/*
 * Keeps the oversampling and block-size settings in a ValueTree and mirrors them into atomics that
 * any thread can read. Every write goes through the tree. The listener callbacks re-read it with
 * _readTree, which updates the atomics, raises a pending flag for each value that changed and
 * invokes the pending-change callback once. The static helpers turn a block-size index and an
 * oversampled rate into a block size in samples.
 */
#include "shell/ZRTProcessorSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>

const juce::Identifier ZRTProcessorSettings::SETTINGS_TREE_TYPE { "Global_Properties" };
const juce::Identifier ZRTProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY { "OversamplingFactor" };
const juce::Identifier ZRTProcessorSettings::INTERNAL_BLOCK_SIZE { "InternalBlockSize" };

namespace
{
constexpr std::array<int, 6> internalBlockSizes { 8, 16, 32, 64, 128, 256 };
} // namespace

// Gives defaultValue for a missing property, a non-finite double, or a string made of anything but
// sign and digit characters; other values go through the var's own int conversion.
int ZRTProcessorSettings::readIntProperty (const juce::ValueTree& tree, const juce::Identifier& property, int defaultValue)
{
    const auto& value = tree.getProperty (property);

    if (value.isVoid())
        return defaultValue;

    if (value.isDouble())
    {
        const double number = value;
        if (! std::isfinite (number))
            return defaultValue;

        // For example, 1e12 becomes 2147483647 instead of going through an out-of-range cast.
        return static_cast<int> (juce::jlimit (-2147483648.0, 2147483647.0, number));
    }

    if (value.isString())
    {
        const auto text = value.toString().trim();
        // The emptiness test is needed because an empty string passes containsOnly.
        if (! text.containsOnly ("-+0123456789") || text.isEmpty())
            return defaultValue;
    }

    return static_cast<int> (value);
}

void ZRTProcessorSettings::applySettingsTree (const juce::ValueTree& savedTree)
{
    // These go through the setters, so the listener raises the pending flags just as it does for
    // any other writer.
    if (savedTree.hasProperty (OVERSAMPLE_FACTOR_PROPERTY))
        setOversamplingStages (readIntProperty (savedTree, OVERSAMPLE_FACTOR_PROPERTY, getOversamplingStages()));

    if (savedTree.hasProperty (INTERNAL_BLOCK_SIZE))
        setInternalBlockSizeIndex (readIntProperty (savedTree, INTERNAL_BLOCK_SIZE, getInternalBlockSizeIndex()));
}

ZRTProcessorSettings::ZRTProcessorSettings (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface),
      mServiceAddresses (ZRTServiceAddresses::fromEnvironment())
{
    // Written before the listener is attached, so the defaults raise no flag; _readTree (false)
    // then copies the tree into the atomics, also without flags.
    if (! mSettingsTree.hasProperty (OVERSAMPLE_FACTOR_PROPERTY))
        mSettingsTree.setProperty (OVERSAMPLE_FACTOR_PROPERTY, DEFAULT_OVERSAMPLING_STAGES, nullptr);
    if (! mSettingsTree.hasProperty (INTERNAL_BLOCK_SIZE))
        mSettingsTree.setProperty (INTERNAL_BLOCK_SIZE, DEFAULT_INTERNAL_BLOCK_SIZE_INDEX, nullptr);

    _readTree (false);
    mSettingsTree.addListener (this);
}

ZRTProcessorSettings::~ZRTProcessorSettings()
{
    mSettingsTree.removeListener (this);
}

void ZRTProcessorSettings::setOversamplingStages (int stages)
{
    const int clamped = clampOversamplingStages (stages);
    // The -1 fallback lies outside 0..2, so a stored value that cannot be read never compares
    // equal and is replaced by the clamped one.
    if (! mSettingsTree.hasProperty (OVERSAMPLE_FACTOR_PROPERTY)
        || readIntProperty (mSettingsTree, OVERSAMPLE_FACTOR_PROPERTY, -1) != clamped)
        mSettingsTree.setProperty (OVERSAMPLE_FACTOR_PROPERTY, clamped, nullptr);
}

void ZRTProcessorSettings::setInternalBlockSizeIndex (int index)
{
    // Unlike the stages, the index is stored unclamped; getInternalBlockSizeBase maps any index
    // outside the table to 256.
    if (! mSettingsTree.hasProperty (INTERNAL_BLOCK_SIZE)
        || readIntProperty (mSettingsTree, INTERNAL_BLOCK_SIZE, -2) != index)
        mSettingsTree.setProperty (INTERNAL_BLOCK_SIZE, index, nullptr);
}

void ZRTProcessorSettings::setPendingChangeCallback (std::function<void()> callback)
{
    mPendingChangeCallback = std::move (callback);
}

void ZRTProcessorSettings::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == OVERSAMPLE_FACTOR_PROPERTY || property == INTERNAL_BLOCK_SIZE)
        _readTree (true);
}

void ZRTProcessorSettings::valueTreeRedirected (juce::ValueTree&)
{
    _readTree (true);
}

void ZRTProcessorSettings::_readTree (bool raisePendingFlags)
{
    // A writer may store text or an out-of-range number; the audio side only ever sees 0..2.
    const int stages = clampOversamplingStages (readIntProperty (mSettingsTree, OVERSAMPLE_FACTOR_PROPERTY,
                                                                 DEFAULT_OVERSAMPLING_STAGES));
    const int blockIndex = readIntProperty (mSettingsTree, INTERNAL_BLOCK_SIZE, DEFAULT_INTERNAL_BLOCK_SIZE_INDEX);

    bool raised = false;

    // exchange returns the previous value, so a flag is raised only when the mirrored value really
    // changes; writing the same value twice raises nothing.
    if (mOversamplingStages.exchange (stages) != stages && raisePendingFlags)
    {
        mPendingOversamplingChange.store (true);
        raised = true;
    }

    if (mInternalBlockSizeIndex.exchange (blockIndex) != blockIndex && raisePendingFlags)
    {
        mPendingBlockSizeChange.store (true);
        raised = true;
    }

    // The callback runs once even when both values changed.
    if (raised && mPendingChangeCallback)
        mPendingChangeCallback();
}

juce::String ZRTProcessorSettings::getHostTypeString() const
{
    const juce::PluginHostType hostType;

    if (hostType.type != juce::PluginHostType::UnknownHost)
        return hostType.getHostDescription();

    return "Unknown - " + juce::File (juce::PluginHostType::getHostPath()).getFileNameWithoutExtension().trim();
}

int ZRTProcessorSettings::getInternalBlockSizeBase (int index) noexcept
{
    if (index < 0 || index >= static_cast<int> (internalBlockSizes.size()))
        return internalBlockSizes.back();

    return internalBlockSizes[static_cast<size_t> (index)];
}

int ZRTProcessorSettings::getInternalBlockSize (int index, double oversampledSampleRate) noexcept
{
    // Rates below 44.1 kHz keep the table size. Example: at index 2 and 96000 Hz the scale is
    // about 2.177, and 2.177 × 32 ≈ 69.7 truncates to 69; at 22050 Hz the scale is 1 and the
    // result is 32.
    const double scale = juce::jmax (INTERNAL_BLOCK_SIZE_REFERENCE_RATE, oversampledSampleRate)
                         / INTERNAL_BLOCK_SIZE_REFERENCE_RATE;
    return static_cast<int> (scale * getInternalBlockSizeBase (index));
}

int ZRTProcessorSettings::clampOversamplingStages (int stages) noexcept
{
    return juce::jlimit (0, MAX_OVERSAMPLING_STAGES, stages);
}
