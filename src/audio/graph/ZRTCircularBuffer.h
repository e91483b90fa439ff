#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

/** A one-channel float FIFO from the audio thread (the single writer) to the editor (the single
    reader). A full FIFO drops its oldest values: the writer never waits and never touches the
    reader's position; the reader skips what was overwritten.

    Storage only ever grows, and storage that was replaced stays alive until the FIFO is
    destroyed, so a reader never sees freed memory even while `prepare` runs on another thread. */
class ZRTCircularBuffer
{
public:
    ZRTCircularBuffer() = default;
    explicit ZRTCircularBuffer (int capacity);
    /** Moves a FIFO that no other thread uses yet. */
    ZRTCircularBuffer (ZRTCircularBuffer&& other) noexcept;
    ZRTCircularBuffer& operator= (ZRTCircularBuffer&&) = delete;
    ZRTCircularBuffer (const ZRTCircularBuffer&) = delete;
    ZRTCircularBuffer& operator= (const ZRTCircularBuffer&) = delete;
    ~ZRTCircularBuffer();

    /** Sets the capacity (at least 1), zeroes the values and empties the FIFO. Allocates when the
        capacity grows. Never while the writer runs; a reader may run meanwhile. */
    void prepare (int capacity);

    /** Writer only (audio thread): appends a value, dropping the oldest when full. Never
        allocates, locks or waits. Does nothing before the first `prepare`. */
    void push (float value) noexcept;

    /** Reader only: takes the oldest value. Returns false when the FIFO is empty. */
    bool pop (float& value) noexcept;

    /** The number of values the reader can take now (0 .. capacity). Any thread. */
    int getNumReadable() const noexcept;

    int getCapacity() const noexcept { return mCapacity.load (std::memory_order_acquire); }

private:
    struct Storage
    {
        explicit Storage (int size);
        std::unique_ptr<std::atomic<float>[]> slots;
        int size = 0;
    };

    std::vector<std::unique_ptr<Storage>> mAllStorage; // kept for the FIFO's life; see class comment
    std::atomic<Storage*> mStorage { nullptr };
    std::atomic<int> mCapacity { 0 };
    std::atomic<std::int64_t> mClaimed { 0 }; // writer: index being written + 1
    std::atomic<std::int64_t> mWritten { 0 }; // writer: values completely written
    std::atomic<std::int64_t> mBase { 0 };    // values before this were discarded by prepare
    std::atomic<std::int64_t> mRead { 0 };    // reader: next value to take
    int mWriteSlot = 0; // writer: mWritten % capacity, kept so that a push needs no division
};
