#include "PellixFuzzInputs.h"

#include "core/ZRTLogger.h"
#include "presets/ZRTDiskPresetFavorites.h"
#include "presets/ZRTPresetActions.h"
#include "presets/ZRTPresetManagerInterface.h"
#include "presets/ZRTPresetPacks.h"
#include "presets/ZRTPresetXml.h"
#include "core/ZRTLoggerStream.h"
#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTIssueBase.h"
#include "shell/PellixAudioProcessor.h"
#include "shell/ZRTProcessorSettings.h"

#include <cstdlib>
#include <memory>

namespace juce
{
// JUCE's Linux message loop step; public in the library, though not declared in a header.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace pellix::fuzz
{
namespace
{
std::unique_ptr<PellixAudioProcessor>& processorHolder()
{
    static std::unique_ptr<PellixAudioProcessor> processor;
    return processor;
}

/** A finding, not an exception: the fuzzer stops on the abort and keeps the input. */
void check (bool condition, const char* what)
{
    if (! condition)
    {
        ZRTLogger::writeToLogStatic (juce::String ("fuzz check failed: ") + what, ZRTLogLevel::Focus);
        std::abort();
    }
}

/** Delivers what the input queued (issues, messages) and empties the issue queue, so that a
    long run neither grows nor depends on earlier inputs more than the state itself does. */
void settle (PellixAudioProcessor& processor)
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }

    auto* issues = processor.getActionableIssueManager();

    for (auto& issue : issues->getAllIssues())
        issues->popActionableIssue (issue);
}

void checkStillWhole (PellixAudioProcessor& processor)
{
    // The instance must always be able to describe itself again, in a block it reads back.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    check (state.getSize() > 9, "the state is saved");
    check (juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize())) != nullptr,
           "the saved state reads back");
    check (! processor.isSuspended(), "the processor is not left suspended");

    const auto stages = processor.getProcessorSettings()->getOversamplingStages();
    const auto blockSize = processor.getProcessorSettings()->getInternalBlockSizeIndex();
    check (stages >= 0 && stages <= 2, "oversampling stays within its table");
    check (blockSize >= 0 && blockSize <= 5, "the internal block size stays within its table");

    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        check (value >= 0.0f && value <= 1.0f, "parameters stay normalised");
    }
}
} // namespace

void prepare()
{
    auto& processor = processorHolder();

    if (processor != nullptr)
        return;

    processor = std::make_unique<PellixAudioProcessor>();
    processor->getLogger()->setLogLevel (ZRTLogLevel::Focus);
}

void shutDown()
{
    processorHolder().reset();
}

void runInput (const std::uint8_t* data, std::size_t size)
{
    prepare();
    auto& processor = *processorHolder();

    if (size == 0)
        return;

    const auto reader = static_cast<Reader> (data[0] % static_cast<std::uint8_t> (Reader::numReaders));
    const auto* payload = data + 1;
    const auto payloadSize = size - 1;

    switch (reader)
    {
        case Reader::stateChunk:
            processor.setStateInformation (payload, static_cast<int> (payloadSize));
            break;

        case Reader::presetFile:
        {
            // As loadDiskBasedPresetFile reads a file, without the disk.
            const auto parsed = ZRTPresetXml::parseText (ZRTPresetXml::decodeUtf8 (payload, payloadSize));

            if (parsed.element != nullptr)
            {
                const auto tree = juce::ValueTree::fromXml (*parsed.element);
                auto* actions = processor.getPresetManagerInterface()->getPresetActions();
                actions->setCurrentPresetData (tree, false, juce::File ("/presets/Fuzz/Fuzzed.xml"), "Fuzzed", "uid", "Fuzz");
            }

            break;
        }

        case Reader::packMetadata:
        {
            ZRTLoggerStream log (nullptr);
            const auto type = ZRTPresetPacks::parsePackType (ZRTPresetXml::decodeUtf8 (payload, payloadSize), log);
            check (type >= 0 && type < 5, "pack types stay within their table");
            break;
        }

        case Reader::favourites:
            ZRTDiskPresetFavorites::parse (ZRTPresetXml::decodeUtf8 (payload, payloadSize));
            break;

        case Reader::numReaders:
            break;
    }

    settle (processor);
    checkStillWhole (processor);
}
} // namespace pellix::fuzz
