#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>

class ZRTGlobalFormatManager;

/** An audio file opened through the instance's format manager; keeps its reader. Subclasses
    decide what to do with the audio once a reader exists (`readerInitialized`).

    Loading happens off the audio thread; a loaded sample is never modified while the audio
    thread reads it (its owner swaps whole samples under its lock). */
class ZRTSampleBase
{
public:
    /** Results of `loadFile`. */
    enum LoadResult : int
    {
        kLoaded = 0,
        kUnreadableReadOnly = 1,    ///< no format could read the file, and it is not writable
        kFileMissing = 2,           ///< empty path or no such file
        kUnknownExtension = 3,      ///< no registered format claims the extension
        kUnreadableWritable = 4     ///< no format could read the file, although it is writable
    };

    /** Limits that a file's header must respect before anything is allocated for it. */
    static constexpr int kMaxNumChannels = 64;
    static constexpr double kMinSampleRate = 1000.0;
    static constexpr double kMaxSampleRate = 1536000.0;
    /** Samples of all channels together (1 GiB of floats). */
    static constexpr std::int64_t kMaxTotalSamples = std::int64_t (1) << 28;

    explicit ZRTSampleBase (ZRTGlobalFormatManager* formatManager) noexcept;
    virtual ~ZRTSampleBase();

    /** Opens the file with the first registered format that reads it and hands the reader to
        `readerInitialized`. A file whose header names an impossible rate, channel count or
        length, or claims more audio than the file holds, counts as unreadable; so does one
        whose audio cannot be read. Loading threads only; allocates. */
    int loadFile (const juce::File& file);

    bool isLoaded() const noexcept { return mIsLoaded != 0; }
    std::int32_t getLength() const noexcept { return mLength; }
    std::int32_t getNumChannels() const noexcept { return mNumChannels; }
    float getSampleRate() const noexcept { return mSampleRate; }
    const juce::File& getFile() const noexcept { return mFile; }
    juce::AudioFormatReader* getReader() const noexcept { return mReader.get(); }

protected:
    /** Called by `loadFile` once a valid reader exists and the length, channel count and rate
        describe it. Returns whether the audio could be taken; on false the sample keeps what it
        held before. */
    virtual bool readerInitialized() = 0;

    std::int32_t mLength = 0;
    ZRTGlobalFormatManager* mFormatManager = nullptr;
    std::int32_t mNumChannels = 0;
    float mSampleRate = 0.0f;
    juce::File mFile;
    std::int32_t mIsLoaded = 0;
    std::unique_ptr<juce::AudioFormatReader> mReader;

private:
    std::unique_ptr<juce::AudioFormatReader> _openReader (const juce::File& file);
    static bool _isReaderPlausible (const juce::AudioFormatReader& reader, const juce::File& file);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTSampleBase)
};
