#include "shell/samples/ZRTProcessorTestAudio.h"

#include "core/ZRTGlobalInfoInterface.h"
#include "core/ZRTProcessorInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

const juce::Identifier ZRTProcessorTestAudio::PLAY_STANDALONE_TEST_SAMPLE_ID { "PLAY_STANDALONE_TEST_SAMPLE" };
const juce::Identifier ZRTProcessorTestAudio::STANDALONE_TEST_SAMPLE_PATH_ID { "STANDALONE_TEST_SAMPLE_PATH_ID" };

namespace
{
bool runsStandalone (ZRTProcessorInterface* processorInterface)
{
    auto* processor = processorInterface != nullptr ? processorInterface->getProcessor() : nullptr;
    return processor != nullptr && processor->wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}
} // namespace

ZRTProcessorTestAudio::ZRTProcessorTestAudio (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface), mIsStandalone (runsStandalone (processorInterface))
{
    if (! mIsStandalone)
        return;

    mSample = std::make_unique<ZRTInMemorySample> (mProcessorInterface->getGlobalFormatManager());

    if (auto* globalInfo = mProcessorInterface->getGlobalInfo())
        globalInfo->getGlobalValueTree().addListener (this);
}

ZRTProcessorTestAudio::~ZRTProcessorTestAudio()
{
    if (mIsStandalone)
        if (auto* globalInfo = mProcessorInterface->getGlobalInfo())
            globalInfo->getGlobalValueTree().removeListener (this);
}

bool ZRTProcessorTestAudio::_isUsableFile (const juce::File& file)
{
    return file.exists() && ! file.isDirectory();
}

void ZRTProcessorTestAudio::prepareToPlay (double sampleRate)
{
    if (! mIsStandalone)
        return;

    mSampleRate.store (sampleRate);
    auto* globalInfo = mProcessorInterface->getGlobalInfo();

    if (globalInfo != nullptr)
        mShouldPlay.store (globalInfo->getDevFeatureValue (PLAY_STANDALONE_TEST_SAMPLE_ID));

    // Read before the callback lock is taken: the settings call their listeners (this one
    // among them, which takes the callback lock) while holding their own lock, so taking the
    // settings' lock under the callback lock could deadlock against a settings change.
    const auto path = globalInfo != nullptr ? globalInfo->getSetting (STANDALONE_TEST_SAMPLE_PATH_ID, "").toString() : juce::String();

    // The settings listener swaps samples under the same lock; the block is not running while
    // the host prepares, so holding it through the conversion costs no audio.
    const juce::ScopedLock lock (mProcessorInterface->getProcessor()->getCallbackLock());

    if (mSample == nullptr)
        return;

    if (mSample->holdsAudio())
    {
        mSample->resampleInternal ((float) sampleRate);
        return;
    }

    if (globalInfo == nullptr)
        return;

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! _isUsableFile (juce::File (path)))
        return;

    if (mSample->loadFile (juce::File (path)) == ZRTSampleBase::kLoaded)
        mSample->resampleInternal ((float) sampleRate);
}

void ZRTProcessorTestAudio::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == PLAY_STANDALONE_TEST_SAMPLE_ID)
    {
        mShouldPlay.store (static_cast<bool> (tree.getProperty (property, false)));
        return;
    }

    if (property != STANDALONE_TEST_SAMPLE_PATH_ID || ! mIsStandalone)
        return;

    const auto path = tree.getProperty (property).toString();

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! _isUsableFile (juce::File (path)))
        return;

    // Load and convert first; the audio thread waits only for the pointer swap.
    auto sample = std::make_unique<ZRTInMemorySample> (mProcessorInterface->getGlobalFormatManager());

    if (sample->loadFile (juce::File (path)) == ZRTSampleBase::kLoaded)
        sample->resampleInternal ((float) mSampleRate.load());

    _installSample (std::move (sample));
}

void ZRTProcessorTestAudio::_installSample (std::unique_ptr<ZRTInMemorySample> sample)
{
    {
        const juce::ScopedLock lock (mProcessorInterface->getProcessor()->getCallbackLock());
        std::swap (mSample, sample);
    }

    // `sample` now holds the old one, freed here, outside the lock.
}

void ZRTProcessorTestAudio::_generateSimpleSample (juce::AudioBuffer<float>& buffer) const
{
    if (! mIsStandalone || ! mShouldPlay.load (std::memory_order_relaxed) || mSample == nullptr || ! mSample->holdsAudio())
        return;

    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= 0 || buffer.getNumChannels() < 1)
        return;

    const auto length = (int) mSample->getLength();
    const auto* left = mSample->getLeft();
    const auto* right = mSample->getRight();
    auto* outLeft = buffer.getWritePointer (0);
    auto* outRight = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
    auto position = mLoopPosition;

    for (int i = 0; i < numSamples; ++i)
    {
        if (position >= length || position < 0)
            position = 0;

        outLeft[i] = left[position];

        if (outRight != nullptr)
            outRight[i] = right[position];

        ++position;
    }

    mLoopPosition = position;
}
