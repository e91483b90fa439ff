// libFuzzer entry points: the state block, preset files, pack metadata and favourites, all
// against one processor on the main thread, which is JUCE's message thread here.

#include "PellixFuzzInputs.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Everything the processor writes stays in a folder of the run's own.
    if (std::getenv ("PELLIX_SUPPORT_DIR") == nullptr)
    {
        const auto folder = juce::File::createTempFile ("pellix-fuzz");
        folder.createDirectory();
        ::setenv ("PELLIX_SUPPORT_DIR", folder.getFullPathName().toRawUTF8(), 1);
    }

    ::setenv ("PELLIX_API_URL", "", 1);
    ::setenv ("PELLIX_EVENTS_URL", "", 1);

    // JUCE stays initialised to the end: its own statics go at exit in an order that a
    // shutdown from an exit handler would trip over. The processor goes first, from a handler
    // registered after JUCE made its statics, so that it runs before they go.
    juce::initialiseJuce_GUI();
    pellix::fuzz::prepare();
    std::atexit ([] { pellix::fuzz::shutDown(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    pellix::fuzz::runInput (data, size);
    return 0;
}
