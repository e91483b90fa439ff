#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>

/** Input stream that unscrambles the maker's sample files on the fly: every byte of such a file
    is the plain byte XOR one fixed key, with no header and no change of length, so positions map
    one to one and seeking works unchanged.

    The wrapper always takes the source over; `releaseSource` hands it back to a caller that
    must keep it (a reader creation that failed without permission to delete the stream).
    Reading thread: whichever thread owns the stream; not thread-safe. */
class ZRTCipherStreamInput final : public juce::InputStream
{
public:
    /** The byte every scrambled sample file is combined with. */
    static constexpr std::uint8_t kScrambleKey = 0xA7;

    /** @param source       the scrambled stream (may be null: the stream is then empty)
        @param ownsSource   delete the source on destruction */
    ZRTCipherStreamInput (juce::InputStream* source, bool ownsSource) noexcept;
    ~ZRTCipherStreamInput() override;

    /** Gives up the source without deleting it; the stream is empty afterwards. */
    juce::InputStream* releaseSource() noexcept;

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override;

    /** Opens a scrambled stream with the reader of the plain format it hides. On success the
        reader owns the returned chain (reader, unscrambler, source); on failure the source is
        deleted exactly when `deleteSourceIfFails` is set, as juce::AudioFormat promises. */
    static juce::AudioFormatReader* createReader (juce::AudioFormat& plainFormat,
                                                  juce::InputStream* source,
                                                  bool deleteSourceIfFails);

    /** XORs a block with the key: scrambles plain data and unscrambles scrambled data. */
    static void applyScramble (void* data, size_t numBytes) noexcept;

private:
    bool mOwnsSource = false;
    juce::InputStream* mSource = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTCipherStreamInput)
};
