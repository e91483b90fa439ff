#pragma once

// What the fuzzer feeds the plug-in: the first byte of an input picks the reader, the rest is
// what that reader gets. Shared by the libFuzzer target and the replay tests.

#include <cstddef>
#include <cstdint>

namespace pellix::fuzz
{
enum class Reader : std::uint8_t
{
    stateChunk = 0,   // the host's state block, into the processor
    presetFile = 1,   // a preset file's text, parsed and applied as a user's load
    packMetadata = 2, // a pack's "metadata.json"
    favourites = 3,   // the "Favorites" file
    numReaders = 4
};

/** Runs one input through its reader against one long-lived processor. Call on the message
    thread; `prepare` first. Crashes, sanitizer reports and failed checks are the findings. */
void runInput (const std::uint8_t* data, std::size_t size);

/** Makes the processor (once) and keeps its log quiet. Message thread. */
void prepare();

/** Tears the processor down (for replay tests). Message thread. */
void shutDown();
} // namespace pellix::fuzz
