/*
 * Gives the wrapper the processor's fixed answers: the default stereo buses, the accepted main
 * layouts, single-program stubs and the host parameter identifiers. Under the AAX wrapper those
 * identifiers are reversed and shortened.
 */
#include "shell/ZRTProcessorOverrides.h"

ZRTProcessorOverrides::ZRTProcessorOverrides (const BusesProperties& buses)
    : juce::AudioProcessor (buses)
{
}

ZRTProcessorOverrides::BusesProperties ZRTProcessorOverrides::getDefaultBusesProperties()
{
    // Both buses start stereo and enabled; the layout check later also accepts a mono input.
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

const juce::String ZRTProcessorOverrides::getName() const { return "Pellix"; }
double ZRTProcessorOverrides::getTailLengthSeconds() const { return 0.0; }
bool ZRTProcessorOverrides::acceptsMidi() const { return false; }
bool ZRTProcessorOverrides::producesMidi() const { return false; }
bool ZRTProcessorOverrides::isMidiEffect() const { return false; }
bool ZRTProcessorOverrides::hasEditor() const { return true; }
// One program only: its index is always 0, and selecting or renaming it does nothing.
int ZRTProcessorOverrides::getNumPrograms() { return 1; }
int ZRTProcessorOverrides::getCurrentProgram() { return 0; }
void ZRTProcessorOverrides::setCurrentProgram (int) {}
const juce::String ZRTProcessorOverrides::getProgramName (int) { return "None"; }
void ZRTProcessorOverrides::changeProgramName (int, const juce::String&) {}

juce::VST3ClientExtensions* ZRTProcessorOverrides::getVST3ClientExtensions()
{
    return this;
}

bool ZRTProcessorOverrides::getPluginHasMainInput() const
{
    return true;
}

bool ZRTProcessorOverrides::isMainLayoutSupported (const juce::AudioChannelSet& mainInput,
                                                   const juce::AudioChannelSet& mainOutput)
{
    const bool inputOk = mainInput == juce::AudioChannelSet::mono()
                         || mainInput == juce::AudioChannelSet::stereo();
    // For example, mono in with stereo out is accepted, while stereo in with mono out is refused.
    return inputOk && mainOutput == juce::AudioChannelSet::stereo();
}

bool ZRTProcessorOverrides::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // An absent or disabled bus reports an empty set, which the rule refuses.
    return isMainLayoutSupported (layouts.getMainInputChannelSet(), layouts.getMainOutputChannelSet());
}

juce::String ZRTProcessorOverrides::toAAXParameterID (const juce::String& identifier)
{
    juce::String reversed;
    reversed.preallocateBytes (identifier.getNumBytesAsUTF8());

    // Walks from the terminating null back to the start, appending each character, so "gain"
    // becomes "niag". The reserve above uses the UTF-8 byte count, which the reversed text shares.
    for (auto pointer = identifier.getCharPointer().findTerminatingNull(); pointer != identifier.getCharPointer();)
    {
        --pointer;
        reversed += *pointer;
    }

    // A 40-character identifier keeps its last 31 characters, reversed; a shorter one is returned
    // whole.
    return reversed.substring (0, AAX_PARAMETER_ID_MAX_LENGTH);
}

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
juce::String ZRTProcessorOverrides::getParameterID (int index)
{
    const auto& parameters = getParameters();

    // An index out of range, or a parameter without an identifier, falls through to the decimal
    // index, e.g. 7 gives "7".
    if (index >= 0 && index < parameters.size())
    {
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[index]))
        {
            if (wrapperType == wrapperType_AAX)
                return toAAXParameterID (withID->paramID);

            return withID->paramID;
        }
    }

    return juce::String (index);
}
JUCE_END_IGNORE_WARNINGS_GCC_LIKE
