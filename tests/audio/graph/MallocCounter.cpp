/*
 * On glibc builds without sanitizers, malloc, calloc and realloc are replaced by forwarders that
 * add to a per-thread count while a MallocCounter is alive. count() gives the rise since
 * construction. Elsewhere nothing is replaced and isAvailable is false.
 */
#include "MallocCounter.h"

#include <cstdlib>

namespace
{
// These are per thread, so allocations on other threads never reach this thread's count.
thread_local bool tlCounting = false;
thread_local std::size_t tlCount = 0;
} // namespace

#if ! defined(PELLIX_SANITIZED_BUILD) && defined(__GLIBC__)
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void __libc_free (void*);

// glibc lets an executable replace its allocator; these forward to it and count.
void* malloc (std::size_t size)
{
    if (tlCounting)
        ++tlCount;

    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    if (tlCounting)
        ++tlCount;

    return __libc_calloc (count, size);
}

void* realloc (void* pointer, std::size_t size)
{
    if (tlCounting)
        ++tlCount;

    return __libc_realloc (pointer, size);
}

// free only forwards; freeing is not counted.
void free (void* pointer)
{
    __libc_free (pointer);
}
}

namespace
{
constexpr bool mallocCounterAvailable = true;
}
#else
namespace
{
constexpr bool mallocCounterAvailable = false;
}
#endif

namespace pellix::test
{
// mStart takes the running total, so each counter measures only its own span.
MallocCounter::MallocCounter() : mStart (tlCount)
{
    tlCounting = true;
}

MallocCounter::~MallocCounter()
{
    tlCounting = false;
}

std::size_t MallocCounter::count() const
{
    return tlCount - mStart;
}

bool MallocCounter::isAvailable()
{
    return mallocCounterAvailable;
}
} // namespace pellix::test
