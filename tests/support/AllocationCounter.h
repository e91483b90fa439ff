#pragma once

#include <cstddef>

namespace pellix::test
{
/** Counts heap allocations made by the calling thread (the test binary replaces the global
    operator new). Use it to prove that a stretch of audio-thread work allocates nothing:

        AllocationCounter counter;      // starts counting on this thread
        processor.processBlock (...);
        EXPECT_EQ (counter.count(), 0u);

    Allocations on other threads are not counted unless `countAllThreads` is true. */
class AllocationCounter
{
public:
    explicit AllocationCounter (bool countAllThreads = false);
    ~AllocationCounter();

    std::size_t count() const;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

private:
    bool mAllThreads;
    std::size_t mStartGlobal;
};
} // namespace pellix::test
