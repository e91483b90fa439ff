#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

namespace pellix::host
{
/** One parameter as a host sees it. */
struct ParameterInfo
{
    int index = 0;
    juce::String id;
    juce::String name;
    float value = 0.0f;
    juce::String text;
};

/** How `PluginHostSession::render` drives an instance. */
struct RenderOptions
{
    double sampleRate = 48000.0;
    /** The block size the instance is prepared with. */
    int preparedBlockSize = 512;
    /** The size of the blocks handed to it; may exceed the prepared size on purpose. */
    int blockSize = 512;
    /** Main input layout: 1 (mono) or 2 (stereo); the output is always stereo. */
    int numInputChannels = 2;
    /** Process through the host's bypass (the instance's own bypass where it has one). */
    bool bypassed = false;
    /** Silence appended after the input, so that delayed output is heard. */
    int tailSamples = 0;
};

/** Loads built plug-in bundles (.vst3, .lv2) with JUCE's hosting classes and drives them as a
    host does: parameters by value or text, block-wise rendering, state save and restore.
    Shared by the command-line host and the host tests. Message thread only.

    An instance comes from the binary of the bundle given, whatever other copies of the plug-in
    are installed; where that cannot be made sure of, creating it fails with an error that says
    so. An LV2 instance reads files of its session (its editor's library among them): it must not
    outlive the session. */
class PluginHostSession
{
public:
    PluginHostSession();
    ~PluginHostSession();

    enum class BundleKind { vst3, lv2 };
    static std::optional<BundleKind> getBundleKind (const juce::File& bundle);

    /** Describes the plug-in in a bundle (the first one, should it hold several). */
    bool findPlugin (const juce::File& bundle, juce::PluginDescription& result, juce::String& error);

    std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::PluginDescription& description,
                                                               double sampleRate, int blockSize, juce::String& error);

    /** `findPlugin` and `createInstance` in one. */
    std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle, double sampleRate, int blockSize,
                                                           juce::String& error);

    /** The instance's own parameters: the host's bypass parameter is left out. */
    static std::vector<juce::AudioProcessorParameter*> getPluginParameters (juce::AudioPluginInstance& instance);
    static std::vector<ParameterInfo> listParameters (juce::AudioPluginInstance& instance);

    /** By identifier, else by name (without case), else by index. */
    static juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& key);
    static juce::String getParameterId (const juce::AudioProcessorParameter& parameter);

    static bool setParameterValue (juce::AudioPluginInstance& instance, const juce::String& key, float normalisedValue,
                                   juce::String& error);
    /** Converts the text with the parameter's own text conversion. */
    static bool setParameterText (juce::AudioPluginInstance& instance, const juce::String& key, const juce::String& text,
                                  juce::String& error);

    /** Main input mono or stereo, main output stereo. */
    static bool setMainLayout (juce::AudioPluginInstance& instance, int numInputChannels);

    /** Prepares the instance, runs `input` (then the tail) through it block by block and
        returns the stereo output; releases the instance afterwards. Empty on a refused layout. */
    static juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                            const RenderOptions& options);

    static juce::MemoryBlock saveState (juce::AudioPluginInstance& instance);
    static void restoreState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state);

private:
    class Lv2BundleFormat;

    bool _findLv2Plugin (const juce::File& bundle, juce::PluginDescription& result, juce::String& error);

    std::unique_ptr<juce::VST3PluginFormat> mVst3;
    /** The LV2 format of the bundle last described; those of earlier bundles stay for the
        instances made from them. */
    std::vector<std::unique_ptr<Lv2BundleFormat>> mLv2Formats;

    JUCE_DECLARE_NON_COPYABLE (PluginHostSession)
};
} // namespace pellix::host
