#pragma once

#include <cstddef>

namespace pellix::test
{
/** Counts calls of malloc, calloc and realloc made by the calling thread while it lives. JUCE's
    buffers allocate through malloc rather than operator new, so a proof that the audio thread
    allocates nothing counts both. Not available under sanitizers (they own malloc):
    `isAvailable` is false there. */
class MallocCounter
{
public:
    MallocCounter();
    ~MallocCounter();

    std::size_t count() const;
    static bool isAvailable();

    MallocCounter (const MallocCounter&) = delete;
    MallocCounter& operator= (const MallocCounter&) = delete;

private:
    std::size_t mStart;
};
} // namespace pellix::test
