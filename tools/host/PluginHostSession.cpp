#include "host/PluginHostSession.h"

#include <cmath>

namespace pellix::host
{
PluginHostSession::PluginHostSession()
{
    auto vst3 = std::make_unique<juce::VST3PluginFormat>();
    auto lv2 = std::make_unique<juce::LV2PluginFormat>();
    mVst3 = vst3.get();
    mLv2 = lv2.get();
    mFormatManager.addFormat (vst3.release());
    mFormatManager.addFormat (lv2.release());
}

PluginHostSession::~PluginHostSession() = default;

std::optional<PluginHostSession::BundleKind> PluginHostSession::getBundleKind (const juce::File& bundle)
{
    if (bundle.hasFileExtension (".vst3"))
        return BundleKind::vst3;
    if (bundle.hasFileExtension (".lv2"))
        return BundleKind::lv2;
    return std::nullopt;
}

juce::AudioPluginFormat* PluginHostSession::_getFormat (BundleKind kind) const
{
    return kind == BundleKind::vst3 ? static_cast<juce::AudioPluginFormat*> (mVst3)
                                    : static_cast<juce::AudioPluginFormat*> (mLv2);
}

bool PluginHostSession::findPlugin (const juce::File& bundle, juce::PluginDescription& result, juce::String& error)
{
    const auto kind = getBundleKind (bundle);

    if (! kind.has_value())
    {
        error = "not a plug-in bundle (expected .vst3 or .lv2): " + bundle.getFullPathName();
        return false;
    }

    if (! bundle.exists())
    {
        error = "no such bundle: " + bundle.getFullPathName();
        return false;
    }

    if (*kind == BundleKind::lv2)
        return _findLv2Plugin (bundle, result, error);

    juce::OwnedArray<juce::PluginDescription> types;
    mVst3->findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundle.getFullPathName();
        return false;
    }

    result = *types.getFirst();
    return true;
}

bool PluginHostSession::_findLv2Plugin (const juce::File& bundle, juce::PluginDescription& result, juce::String& error)
{
    // LV2 plug-ins are found by URI once their bundle's folder is searched; the bundle's own
    // manifest tells which of the URIs found belong to it.
    const auto known = mLv2->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()),
                                                    false, false);
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();

    for (const auto& uri : known)
    {
        if (! manifest.contains ("<" + uri + ">"))
            continue;

        juce::OwnedArray<juce::PluginDescription> types;
        mLv2->findAllTypesForFile (types, uri);

        if (! types.isEmpty())
        {
            result = *types.getFirst();
            return true;
        }
    }

    error = "no LV2 plug-in found in " + bundle.getFullPathName();
    return false;
}

std::unique_ptr<juce::AudioPluginInstance> PluginHostSession::createInstance (const juce::PluginDescription& description,
                                                                             double sampleRate, int blockSize,
                                                                             juce::String& error)
{
    return mFormatManager.createPluginInstance (description, sampleRate, blockSize, error);
}

std::unique_ptr<juce::AudioPluginInstance> PluginHostSession::loadBundle (const juce::File& bundle, double sampleRate,
                                                                         int blockSize, juce::String& error)
{
    juce::PluginDescription description;

    if (! findPlugin (bundle, description, error))
        return nullptr;

    auto instance = createInstance (description, sampleRate, blockSize, error);

    if (instance == nullptr && error.isEmpty())
        error = "the plug-in could not be instantiated";

    return instance;
}

std::vector<juce::AudioProcessorParameter*> PluginHostSession::getPluginParameters (juce::AudioPluginInstance& instance)
{
    std::vector<juce::AudioProcessorParameter*> result;
    const auto* bypass = instance.getBypassParameter();

    for (auto* parameter : instance.getParameters())
        if (parameter != bypass)
            result.push_back (parameter);

    return result;
}

juce::String PluginHostSession::getParameterId (const juce::AudioProcessorParameter& parameter)
{
    if (auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter))
        return hosted->getParameterID();

    if (auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter))
        return withId->paramID;

    return juce::String (parameter.getParameterIndex());
}

std::vector<ParameterInfo> PluginHostSession::listParameters (juce::AudioPluginInstance& instance)
{
    std::vector<ParameterInfo> result;

    for (auto* parameter : getPluginParameters (instance))
    {
        ParameterInfo info;
        info.index = parameter->getParameterIndex();
        info.id = getParameterId (*parameter);
        info.name = parameter->getName (256);
        info.value = parameter->getValue();
        info.text = parameter->getText (info.value, 256);
        result.push_back (info);
    }

    return result;
}

juce::AudioProcessorParameter* PluginHostSession::findParameter (juce::AudioPluginInstance& instance, const juce::String& key)
{
    const auto parameters = getPluginParameters (instance);

    for (auto* parameter : parameters)
        if (getParameterId (*parameter) == key)
            return parameter;

    for (auto* parameter : parameters)
        if (parameter->getName (256).equalsIgnoreCase (key))
            return parameter;

    if (key.isNotEmpty() && key.containsOnly ("0123456789"))
        for (auto* parameter : parameters)
            if (parameter->getParameterIndex() == key.getIntValue())
                return parameter;

    return nullptr;
}

bool PluginHostSession::setParameterValue (juce::AudioPluginInstance& instance, const juce::String& key,
                                           float normalisedValue, juce::String& error)
{
    auto* parameter = findParameter (instance, key);

    if (parameter == nullptr)
    {
        error = "no parameter \"" + key + "\"";
        return false;
    }

    if (! std::isfinite (normalisedValue) || normalisedValue < 0.0f || normalisedValue > 1.0f)
    {
        error = "a normalised value lies between 0 and 1";
        return false;
    }

    parameter->setValueNotifyingHost (normalisedValue);
    return true;
}

bool PluginHostSession::setParameterText (juce::AudioPluginInstance& instance, const juce::String& key,
                                          const juce::String& text, juce::String& error)
{
    auto* parameter = findParameter (instance, key);

    if (parameter == nullptr)
    {
        error = "no parameter \"" + key + "\"";
        return false;
    }

    const auto value = parameter->getValueForText (text);

    if (! std::isfinite (value))
    {
        error = "the plug-in gave no value for \"" + text + "\"";
        return false;
    }

    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
    return true;
}

bool PluginHostSession::setMainLayout (juce::AudioPluginInstance& instance, int numInputChannels)
{
    auto layout = instance.getBusesLayout();

    if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        return false;

    layout.inputBuses.getReference (0) = numInputChannels == 1 ? juce::AudioChannelSet::mono()
                                                               : juce::AudioChannelSet::stereo();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    return instance.setBusesLayout (layout);
}

juce::AudioBuffer<float> PluginHostSession::render (juce::AudioPluginInstance& instance,
                                                    const juce::AudioBuffer<float>& input,
                                                    const RenderOptions& options)
{
    if (! setMainLayout (instance, options.numInputChannels))
        return {};

    const auto blockSize = juce::jmax (1, options.blockSize);
    instance.setRateAndBufferSizeDetails (options.sampleRate, options.preparedBlockSize);
    instance.prepareToPlay (options.sampleRate, juce::jmax (1, options.preparedBlockSize));

    const auto numIn = instance.getTotalNumInputChannels();
    const auto numOut = instance.getTotalNumOutputChannels();
    const auto numWorkChannels = juce::jmax (numIn, numOut, 2);
    const auto totalLength = input.getNumSamples() + juce::jmax (0, options.tailSamples);

    juce::AudioBuffer<float> work (numWorkChannels, blockSize);
    juce::AudioBuffer<float> output (2, totalLength);
    output.clear();
    juce::MidiBuffer midi;

    for (int position = 0; position < totalLength; position += blockSize)
    {
        const auto n = juce::jmin (blockSize, totalLength - position);
        work.clear();

        for (int c = 0; c < numIn && input.getNumChannels() > 0; ++c)
        {
            const auto source = juce::jmin (c, input.getNumChannels() - 1);
            const auto available = juce::jlimit (0, n, input.getNumSamples() - position);

            if (available > 0)
                work.copyFrom (c, 0, input, source, position, available);
        }

        juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), numWorkChannels, n);
        midi.clear();

        if (options.bypassed)
            instance.processBlockBypassed (block, midi);
        else
            instance.processBlock (block, midi);

        for (int c = 0; c < juce::jmin (2, numOut); ++c)
            output.copyFrom (c, position, block, c, 0, n);
    }

    instance.releaseResources();
    return output;
}

juce::MemoryBlock PluginHostSession::saveState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return state;
}

void PluginHostSession::restoreState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    instance.setStateInformation (state.getData(), (int) state.getSize());
}
} // namespace pellix::host
