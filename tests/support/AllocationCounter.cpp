/*
 * Replaces the global operator new and delete so that every allocation through them passes
 * noteAllocation. That function bumps a per-thread tally while a counter is live on that thread,
 * and a shared atomic total while any all-threads counter exists. AllocationCounter switches these
 * on in its constructor and off in its destructor, and count reads one or the other.
 */
#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool tlCounting = false;
thread_local std::size_t tlCount = 0;
std::atomic<std::size_t> gCount { 0 };
std::atomic<int> gAllThreadCounters { 0 };

void noteAllocation() noexcept
{
    if (tlCounting)
        ++tlCount;
    // Relaxed order is enough here, because the total is only a tally and guards no other data.
    if (gAllThreadCounters.load (std::memory_order_relaxed) > 0)
        gCount.fetch_add (1, std::memory_order_relaxed);
}

[[maybe_unused]] void* allocate (std::size_t size)
{
    noteAllocation();
    // Asking for 1 byte on a zero-size request keeps the result non-null, as operator new must
    // return a usable pointer.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

[[maybe_unused]] void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc takes a size that is a multiple of the alignment, so 10 bytes at alignment 16
    // become (10 + 15) / 16 * 16 = 16, and a zero-size request also becomes 16.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    if (void* p = std::aligned_alloc (align, rounded))
        return p;
    throw std::bad_alloc();
}
} // namespace

#if ! defined(PELLIX_SANITIZED_BUILD)
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
// free releases blocks from both malloc and aligned_alloc, so this single release path serves
// every operator new above, aligned or not.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
#define PELLIX_COUNTS_ALLOCATIONS 1
#endif

namespace pellix::test
{
AllocationCounter::AllocationCounter (bool countAllThreads)
    : mAllThreads (countAllThreads), mStartGlobal (gCount.load())
{
    tlCount = 0;
    tlCounting = true;
    if (mAllThreads)
        ++gAllThreadCounters;
}

AllocationCounter::~AllocationCounter()
{
    tlCounting = false;
    if (mAllThreads)
        --gAllThreadCounters;
}

std::size_t AllocationCounter::count() const
{
    // All-threads mode reports growth since construction: a total of 40 at the start and 43 now
    // gives 3; otherwise it reports this thread's tally.
    return mAllThreads ? gCount.load() - mStartGlobal : tlCount;
}
} // namespace pellix::test
