#include "host/PluginHostSession.h"

#include <juce_audio_processors/format_types/LV2_SDK/lv2/lv2/core/lv2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace pellix::host
{
namespace
{
/** Points HOME at another folder for its lifetime, then puts it back. The environment belongs to
    the whole process: sessions' switches are serialised here, and each lasts only while an LV2
    format is made, before the session has an instance; a thread of another session's plug-in
    that read HOME just then would see the private folder. */
class ScopedHome
{
public:
    explicit ScopedHome (const juce::File& folder) : mLock (getMutex())
    {
        if (const char* previous = std::getenv ("HOME"))
            mPrevious = previous;

        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        if (mPrevious.has_value())
            ::setenv ("HOME", mPrevious->c_str(), 1);
        else
            ::unsetenv ("HOME");
    }

    ScopedHome (const ScopedHome&) = delete;
    ScopedHome& operator= (const ScopedHome&) = delete;

private:
    static std::mutex& getMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    std::lock_guard<std::mutex> mLock;
    std::optional<std::string> mPrevious;
};

/** The file itself, with every link on its path followed (as it is when unresolvable). */
juce::File resolveLinks (const juce::File& file)
{
    char resolved[PATH_MAX] = {};
    return ::realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr ? juce::File (juce::String::fromUTF8 (resolved))
                                                                               : file;
}

/** The LV2 entry points (`lv2_descriptor`) of shared objects already mapped into this process.
    The objects are held open (without loading anything) for the lifetime of this object, so the
    entry points stay callable. */
class MappedLv2Binaries
{
public:
    using EntryPoint = const LV2_Descriptor* (*) (uint32_t);

    MappedLv2Binaries() = default;
    ~MappedLv2Binaries()
    {
        for (auto* handle : mHandles)
            ::dlclose (handle);
    }

    /** The entry point of the mapped object that `name` opens, if it has one. A path opens the
        object mapped from the same file, whatever name it was loaded by. */
    EntryPoint find (const std::string& name)
    {
        auto* handle = ::dlopen (name.c_str(), RTLD_LAZY | RTLD_NOLOAD);

        if (handle == nullptr)
            return nullptr;

        mHandles.push_back (handle);
        return reinterpret_cast<EntryPoint> (::dlsym (handle, "lv2_descriptor"));
    }

    /** Every mapped object offering the plug-in `uri`, by entry point, with the name it was
        loaded by. */
    std::map<EntryPoint, std::string> findAllOffering (const juce::String& uri)
    {
        std::map<EntryPoint, std::string> result;

        for (const auto& name : getMappedObjectNames())
            if (auto entry = find (name); entry != nullptr && offers (entry, uri))
                result.emplace (entry, name);

        return result;
    }

    static bool offers (EntryPoint entry, const juce::String& uri)
    {
        for (uint32_t index = 0; index < 1024; ++index)
        {
            const auto* descriptor = entry (index);

            if (descriptor == nullptr)
                return false;

            if (descriptor->URI != nullptr && uri == juce::String::fromUTF8 (descriptor->URI))
                return true;
        }

        return false;
    }

    MappedLv2Binaries (const MappedLv2Binaries&) = delete;
    MappedLv2Binaries& operator= (const MappedLv2Binaries&) = delete;

private:
    /** The program itself has no name here and is left out: it is no plug-in. */
    static std::vector<std::string> getMappedObjectNames()
    {
        std::vector<std::string> names;

        ::dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data)
        {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                static_cast<std::vector<std::string>*> (data)->emplace_back (info->dlpi_name);
            return 0;
        }, &names);

        return names;
    }

    std::vector<void*> mHandles;
};

/** Empty when every binary mapped into this process that offers the LV2 plug-in `uri` is a file
    of `bundle` (and there is one); else what was found instead. */
juce::String findForeignLv2Binaries (const juce::File& bundle, const juce::String& uri)
{
    MappedLv2Binaries mapped;
    std::set<MappedLv2Binaries::EntryPoint> own;

    for (const auto& file : bundle.findChildFiles (juce::File::findFiles, true, "*.so"))
        if (auto entry = mapped.find (file.getFullPathName().toStdString()); entry != nullptr)
            own.insert (entry);

    const auto offering = mapped.findAllOffering (uri);
    juce::StringArray foreign;

    for (const auto& [entry, name] : offering)
        if (own.count (entry) == 0)
            foreign.add (name);

    if (! foreign.isEmpty())
        return "another copy of the LV2 plug-in <" + uri + "> than the one in " + bundle.getFullPathName()
               + " is loaded into this process (" + foreign.joinIntoString (", ")
               + ") and an instance may run its code: a copy installed in a system LV2 folder is read along"
                 " with the bundle given";

    if (own.empty() || offering.empty())
        return "the binary of " + bundle.getFullPathName() + " was not loaded for <" + uri + ">";

    return {};
}
} // namespace

/** An LV2 format whose world holds the plug-ins of one bundle and no other copy of them from the
    user's folder. JUCE's format loads its world from "~/.lv2" and then the system's LV2 folders
    when it is made. lilv keeps the first copy of a plug-in it meets (a later one replaces it only
    with a higher version), yet the files of the copies it ignores stay in the world, and their
    binaries can still be opened for it: so the format is made while HOME names a private folder
    whose .lv2 holds nothing but a link to the bundle. A copy in a system folder cannot be kept
    out; `findForeignLv2Binaries` catches it once an instance is made. The world reads the
    bundle through the link for as long as it lives. */
class PluginHostSession::Lv2BundleFormat
{
public:
    static std::unique_ptr<Lv2BundleFormat> create (const juce::File& bundle, juce::String& error)
    {
        const auto target = resolveLinks (bundle);
        const auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("pellix-host-lv2-XXXXXX")
                                 .getFullPathName()
                                 .toStdString();
        std::vector<char> path (pattern.begin(), pattern.end());
        path.push_back ('\0');

        if (::mkdtemp (path.data()) == nullptr)
        {
            error = "cannot make a folder for the LV2 search path: " + juce::String (pattern);
            return nullptr;
        }

        std::unique_ptr<Lv2BundleFormat> result (new Lv2BundleFormat (bundle, juce::File (juce::String::fromUTF8 (path.data()))));
        const auto searched = result->mHome.getChildFile (".lv2");

        if (! searched.createDirectory() || ! target.createSymbolicLink (searched.getChildFile (target.getFileName()), false))
        {
            error = "cannot link " + target.getFullPathName() + " into " + searched.getFullPathName();
            return nullptr;
        }

        const ScopedHome home (result->mHome);
        result->mFormat = std::make_unique<juce::LV2PluginFormat>();
        return result;
    }

    ~Lv2BundleFormat()
    {
        mFormat.reset();
        // Removes the link, not what it points at.
        mHome.deleteRecursively (false);
    }

    bool isFor (const juce::File& bundle) const { return resolveLinks (bundle) == resolveLinks (mBundle); }
    const juce::File& getBundle() const noexcept { return mBundle; }
    juce::LV2PluginFormat& getFormat() noexcept { return *mFormat; }

    /** The plug-in URIs of the bundle's own manifest that the world knows. */
    juce::StringArray& getUris() noexcept { return mUris; }

private:
    Lv2BundleFormat (const juce::File& bundle, const juce::File& home) : mBundle (bundle), mHome (home) {}

    juce::File mBundle;
    juce::File mHome;
    std::unique_ptr<juce::LV2PluginFormat> mFormat;
    juce::StringArray mUris;
};

PluginHostSession::PluginHostSession() : mVst3 (std::make_unique<juce::VST3PluginFormat>()) {}

PluginHostSession::~PluginHostSession() = default;

std::optional<PluginHostSession::BundleKind> PluginHostSession::getBundleKind (const juce::File& bundle)
{
    if (bundle.hasFileExtension (".vst3"))
        return BundleKind::vst3;
    if (bundle.hasFileExtension (".lv2"))
        return BundleKind::lv2;
    return std::nullopt;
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
    if (mLv2Formats.empty() || ! mLv2Formats.back()->isFor (bundle))
    {
        auto format = Lv2BundleFormat::create (bundle, error);

        if (format == nullptr)
            return false;

        mLv2Formats.push_back (std::move (format));
    }

    // LV2 plug-ins are found by URI; the bundle's own manifest tells which URIs belong to it.
    auto& format = *mLv2Formats.back();
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();

    // An empty search path loads nothing more: the world's plug-ins are listed as they are.
    for (const auto& uri : format.getFormat().searchPathsForPlugins ({}, false, false))
    {
        if (! manifest.contains ("<" + uri + ">"))
            continue;

        juce::OwnedArray<juce::PluginDescription> types;
        format.getFormat().findAllTypesForFile (types, uri);

        if (! types.isEmpty())
        {
            format.getUris().addIfNotAlreadyThere (uri);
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
    if (description.pluginFormatName == juce::VST3PluginFormat::getFormatName())
        return mVst3->createInstanceFromDescription (description, sampleRate, blockSize, error);

    // The world of the bundle last described with the plug-in holds it.
    const auto uri = description.fileOrIdentifier;
    const auto format = std::find_if (mLv2Formats.rbegin(), mLv2Formats.rend(),
                                      [&] (const auto& candidate) { return candidate->getUris().contains (uri); });

    if (description.pluginFormatName != juce::LV2PluginFormat::getFormatName() || format == mLv2Formats.rend())
    {
        error = "no bundle described in this session holds " + description.pluginFormatName + " plug-in " + uri;
        return nullptr;
    }

    auto instance = (*format)->getFormat().createInstanceFromDescription (description, sampleRate, blockSize, error);

    if (instance == nullptr)
        return nullptr;

    if (const auto foreign = findForeignLv2Binaries ((*format)->getBundle(), uri); foreign.isNotEmpty())
    {
        error = foreign;
        return nullptr;
    }

    return instance;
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
