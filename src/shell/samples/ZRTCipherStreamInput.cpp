/*
 * Wraps a source stream and XORs every byte read with the fixed key, passing length, position and
 * seeking straight through because the scrambling keeps every offset. createReader chains it under
 * a plain format's reader and decides who deletes the source when that fails. A null or released
 * source makes the stream empty.
 */
#include "shell/samples/ZRTCipherStreamInput.h"

ZRTCipherStreamInput::ZRTCipherStreamInput (juce::InputStream* source, bool ownsSource) noexcept
    : mOwnsSource (ownsSource), mSource (source)
{
}

ZRTCipherStreamInput::~ZRTCipherStreamInput()
{
    if (mOwnsSource)
        delete mSource;
}

juce::InputStream* ZRTCipherStreamInput::releaseSource() noexcept
{
    auto* source = mSource;
    mSource = nullptr;
    // Cleared so that the destructor no longer deletes the source it has handed back.
    mOwnsSource = false;
    return source;
}

juce::int64 ZRTCipherStreamInput::getTotalLength()
{
    return mSource != nullptr ? mSource->getTotalLength() : 0;
}

bool ZRTCipherStreamInput::isExhausted()
{
    return mSource == nullptr || mSource->isExhausted();
}

int ZRTCipherStreamInput::read (void* destBuffer, int maxBytesToRead)
{
    if (mSource == nullptr || destBuffer == nullptr || maxBytesToRead <= 0)
        return 0;

    const auto numRead = mSource->read (destBuffer, maxBytesToRead);

    // Only the bytes the source actually returned are unscrambled; a zero or negative count
    // touches nothing.
    if (numRead > 0)
        applyScramble (destBuffer, (size_t) juce::jmin (numRead, maxBytesToRead));

    return numRead;
}

bool ZRTCipherStreamInput::setPosition (juce::int64 newPosition)
{
    return mSource != nullptr && mSource->setPosition (newPosition);
}

juce::int64 ZRTCipherStreamInput::getPosition()
{
    return mSource != nullptr ? mSource->getPosition() : 0;
}

void ZRTCipherStreamInput::applyScramble (void* data, size_t numBytes) noexcept
{
    auto* bytes = static_cast<std::uint8_t*> (data);

    for (size_t i = 0; i < numBytes; ++i)
        bytes[i] = (std::uint8_t) (bytes[i] ^ kScrambleKey);
}

juce::AudioFormatReader* ZRTCipherStreamInput::createReader (juce::AudioFormat& plainFormat,
                                                             juce::InputStream* source,
                                                             bool deleteSourceIfFails)
{
    if (source == nullptr)
        return nullptr;

    // The wrapper always owns the source, so a successful reader (which owns the wrapper) frees
    // both. The plain format is never allowed to delete the wrapper itself: on failure we decide
    // here whether the source goes with it.
    auto wrapper = std::make_unique<ZRTCipherStreamInput> (source, true);

    if (auto* reader = plainFormat.createReaderFor (wrapper.get(), false))
    {
        // The reader now owns the wrapper, which owns the source, so the unique_ptr must stop
        // freeing them.
        wrapper.release();
        return reader;
    }

    // When the caller keeps the source, it is detached first, so destroying the wrapper frees only
    // the wrapper.
    if (! deleteSourceIfFails)
        wrapper->releaseSource();

    return nullptr;
}
