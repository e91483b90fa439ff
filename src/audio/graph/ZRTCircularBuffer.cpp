#include "audio/graph/ZRTCircularBuffer.h"

#include <algorithm>

ZRTCircularBuffer::Storage::Storage (int sizeToUse)
    : slots (new std::atomic<float>[static_cast<size_t> (sizeToUse)]), size (sizeToUse)
{
    for (int i = 0; i < size; ++i)
        slots[static_cast<size_t> (i)].store (0.0f, std::memory_order_relaxed);
}

ZRTCircularBuffer::ZRTCircularBuffer (int capacity)
{
    prepare (capacity);
}

ZRTCircularBuffer::ZRTCircularBuffer (ZRTCircularBuffer&& other) noexcept
    : mAllStorage (std::move (other.mAllStorage)),
      mStorage (other.mStorage.exchange (nullptr)),
      mCapacity (other.mCapacity.exchange (0)),
      mClaimed (other.mClaimed.load()),
      mWritten (other.mWritten.load()),
      mBase (other.mBase.load()),
      mRead (other.mRead.load()),
      mWriteSlot (other.mWriteSlot)
{
}

ZRTCircularBuffer::~ZRTCircularBuffer() = default;

void ZRTCircularBuffer::prepare (int capacity)
{
    capacity = std::max (1, capacity);
    auto* storage = mStorage.load (std::memory_order_acquire);

    if (storage == nullptr || storage->size < capacity)
    {
        mAllStorage.push_back (std::make_unique<Storage> (capacity));
        storage = mAllStorage.back().get();
        // Storage is published before the capacity that needs it (the reader loads the
        // capacity first).
        mStorage.store (storage, std::memory_order_release);
    }
    else
    {
        for (int i = 0; i < storage->size; ++i)
            storage->slots[static_cast<size_t> (i)].store (0.0f, std::memory_order_relaxed);
    }

    const auto written = mWritten.load (std::memory_order_relaxed);
    mWriteSlot = static_cast<int> (written % capacity);
    mCapacity.store (capacity, std::memory_order_release);
    mBase.store (written, std::memory_order_release);
}

void ZRTCircularBuffer::push (float value) noexcept
{
    const auto capacity = mCapacity.load (std::memory_order_acquire);
    auto* storage = mStorage.load (std::memory_order_acquire);

    if (capacity <= 0 || storage == nullptr)
        return;

    const auto index = mWritten.load (std::memory_order_relaxed);
    // Announce the slot before overwriting it, so a reader can tell that what it read may be
    // newer than the value it asked for: the value is stored with release, so a reader that
    // loads it also sees the announcement. (Ordered through the slot rather than with fences,
    // which the thread sanitiser cannot follow; on x86 both are plain moves.)
    mClaimed.store (index + 1, std::memory_order_relaxed);
    storage->slots[static_cast<size_t> (mWriteSlot)].store (value, std::memory_order_release);
    mWritten.store (index + 1, std::memory_order_release);

    if (++mWriteSlot >= capacity)
        mWriteSlot = 0;
}

bool ZRTCircularBuffer::pop (float& value) noexcept
{
    const auto capacity = mCapacity.load (std::memory_order_acquire);
    auto* storage = mStorage.load (std::memory_order_acquire);

    if (capacity <= 0 || storage == nullptr || storage->size < capacity)
        return false;

    auto readIndex = std::max (mRead.load (std::memory_order_relaxed), mBase.load (std::memory_order_acquire));

    for (;;)
    {
        const auto written = mWritten.load (std::memory_order_acquire);

        if (written - readIndex > capacity)
            readIndex = written - capacity; // the oldest values were overwritten

        if (readIndex >= written)
        {
            mRead.store (readIndex, std::memory_order_relaxed);
            return false;
        }

        const auto candidate = storage->slots[static_cast<size_t> (readIndex % capacity)].load (std::memory_order_acquire);
        const auto claimed = mClaimed.load (std::memory_order_relaxed);

        if (claimed - readIndex > capacity)
        {
            // The writer reached this slot again while it was being read.
            readIndex = claimed - capacity;
            continue;
        }

        value = candidate;
        mRead.store (readIndex + 1, std::memory_order_relaxed);
        return true;
    }
}

int ZRTCircularBuffer::getNumReadable() const noexcept
{
    const auto capacity = mCapacity.load (std::memory_order_acquire);
    const auto written = mWritten.load (std::memory_order_acquire);
    const auto readIndex = std::max (mRead.load (std::memory_order_relaxed), mBase.load (std::memory_order_acquire));
    const auto readable = std::clamp<std::int64_t> (written - readIndex, 0, std::max (0, capacity));
    return static_cast<int> (readable);
}
