#include "shell/samples/ZRTSampleBase.h"

#include "shell/samples/ZRTGlobalFormatManager.h"

#include <cmath>
#include <limits>

namespace
{
/** The smallest header a PCM file of the format can have: what remains of the file after it
    bounds the audio data. */
juce::int64 getMinimumPcmHeaderBytes (const juce::String& readerFormatName)
{
    if (readerFormatName == "WAV file")
        return 44;
    if (readerFormatName == "AIFF file")
        return 54;
    return -1; // compressed or unknown: the file size says nothing about the length
}
} // namespace

ZRTSampleBase::ZRTSampleBase (ZRTGlobalFormatManager* formatManager) noexcept
    : mFormatManager (formatManager)
{
}

ZRTSampleBase::~ZRTSampleBase() = default;

int ZRTSampleBase::loadFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
    {
        mIsLoaded = 0;
        return kFileMissing;
    }

    if (mFormatManager == nullptr || mFormatManager->findFormatForFileExtension (file.getFileExtension()) == nullptr)
    {
        mIsLoaded = 0;
        return kUnknownExtension;
    }

    mFile = file;
    mReader = _openReader (file);

    if (mReader != nullptr)
    {
        const auto previousLength = mLength;
        const auto previousChannels = mNumChannels;
        const auto previousRate = mSampleRate;

        mNumChannels = (std::int32_t) mReader->numChannels;
        mLength = (std::int32_t) mReader->lengthInSamples;
        mSampleRate = (float) mReader->sampleRate;

        if (readerInitialized())
        {
            mIsLoaded = 1;
            return kLoaded;
        }

        // The audio could not be read: the sample keeps the description of what it still holds.
        mLength = previousLength;
        mNumChannels = previousChannels;
        mSampleRate = previousRate;
        mReader.reset();
    }

    mIsLoaded = 0;
    return file.hasWriteAccess() ? kUnreadableWritable : kUnreadableReadOnly;
}

std::unique_ptr<juce::AudioFormatReader> ZRTSampleBase::_openReader (const juce::File& file)
{
    for (int i = 0; i < mFormatManager->getNumKnownFormats(); ++i)
    {
        auto* format = mFormatManager->getKnownFormat (i);

        if (! format->canHandleFile (file))
            continue;

        auto stream = file.createInputStream();

        if (stream == nullptr)
            continue;

        std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));

        if (reader == nullptr)
            continue;

        // A header that the format accepted may still be nonsense; it must not size an allocation.
        if (_isReaderPlausible (*reader, file))
            return reader;

        return nullptr;
    }

    return nullptr;
}

bool ZRTSampleBase::_isReaderPlausible (const juce::AudioFormatReader& reader, const juce::File& file)
{
    const auto numChannels = (juce::int64) reader.numChannels;
    const auto length = reader.lengthInSamples;

    if (numChannels < 1 || numChannels > kMaxNumChannels)
        return false;

    if (! std::isfinite (reader.sampleRate) || reader.sampleRate < kMinSampleRate || reader.sampleRate > kMaxSampleRate)
        return false;

    if (length < 0 || length > kMaxTotalSamples / numChannels || length > std::numeric_limits<std::int32_t>::max())
        return false;

    const auto headerBytes = getMinimumPcmHeaderBytes (reader.getFormatName());

    if (headerBytes >= 0)
    {
        const auto bytesPerFrame = numChannels * (juce::int64) ((reader.bitsPerSample + 7) / 8);

        if (bytesPerFrame <= 0 || length * bytesPerFrame > file.getSize() - headerBytes)
            return false; // truncated, or a length field that lies
    }

    return true;
}
