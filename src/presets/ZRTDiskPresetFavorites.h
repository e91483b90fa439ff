#pragma once

#include "core/ZRTProcessorAccess.h"

#include <juce_core/juce_core.h>

/** The user's favourite presets, read once from the file "Favorites" in the application folder
    (absolute paths separated by ";"). Nothing in this product writes the file. */
class ZRTDiskPresetFavorites : public ZRTProcessorAccess
{
public:
    static inline const juce::String FILE_NAME { "Favorites" };

    /** Reads "Favorites". Message thread (processor construction); allocates, reads a file. */
    explicit ZRTDiskPresetFavorites (ZRTProcessorInterface* processorInterface);

    /** One entry per ";"-separated path of the file, in file order (a trailing ";" gives an entry
        with an empty path). A path that is not absolute gives an empty entry: it must never be
        resolved against the host's working folder. */
    static juce::Array<juce::File> parse (const juce::String& text, juce::StringArray* refusedPaths = nullptr);

    juce::Array<juce::File> favorites;
};
