#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The processor layer that gives the host wrapper its fixed answers: name, tail, MIDI,
    programs, the accepted bus layouts and the host parameter identifiers. It holds no data.

    The VST3 client extensions are a public base: JUCE 7's VST3 wrapper finds them with a
    dynamic_cast, which cannot see a private base.

    Accepted layouts: the main input mono or stereo, the main output stereo; nothing else. */
class ZRTProcessorOverrides : public juce::AudioProcessor,
                              public juce::VST3ClientExtensions
{
public:
    /** The longest parameter identifier the AAX wrapper accepts. */
    static constexpr int AAX_PARAMETER_ID_MAX_LENGTH = 31;

    explicit ZRTProcessorOverrides (const BusesProperties& buses);
    ~ZRTProcessorOverrides() override = default;

    const juce::String getName() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    /** The processor's own VST3 client extensions. */
    juce::VST3ClientExtensions* getVST3ClientExtensions();
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    /** The host identifier of a parameter by host index; reversed and cut to 31 characters when
        the processor runs in the AAX wrapper, the index as decimal text when there is no
        identified parameter at that index. */
    juce::String getParameterID (int index) override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    /** Pure: the parameter identifier as the AAX wrapper stores it, the identifier reversed
        character by character and cut to its first 31 characters (so a long identifier keeps
        its last 31 characters, in reverse order). Stored automation depends on it. */
    static juce::String toAAXParameterID (const juce::String& identifier);

    /** Pure: the layout rule of isBusesLayoutSupported for a main input and output set. */
    static bool isMainLayoutSupported (const juce::AudioChannelSet& mainInput,
                                       const juce::AudioChannelSet& mainOutput);

    /** The bus properties every processor is built with: "Input" and "Output", stereo, active. */
    static BusesProperties getDefaultBusesProperties();

    bool getPluginHasMainInput() const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTProcessorOverrides)
};
