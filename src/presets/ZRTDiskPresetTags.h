#pragma once

#include "core/ZRTProcessorAccess.h"

#include <juce_core/juce_core.h>

#include <map>

/** The tags of every preset file below "Presets", read once when the processor is built from
    each file's "Meta" attribute "TAGS". */
class ZRTDiskPresetTags : public ZRTProcessorAccess
{
public:
    /** Orders files by their full paths, exactly: file names on this system are case-sensitive,
        so two paths that differ in case are two files. */
    struct ExactPathOrder
    {
        bool operator() (const juce::File& first, const juce::File& second) const
        {
            return first.getFullPathName().compare (second.getFullPathName()) < 0;
        }
    };

    using TagMap = std::map<juce::File, juce::StringArray, ExactPathOrder>;

    /** Scans every preset file of every pack. Message thread (processor construction);
        allocates, reads files. */
    explicit ZRTDiskPresetTags (ZRTProcessorInterface* processorInterface);

    /** The tags of one preset document: empty without a "Meta" child (any case) or without a
        document; "ERROR" when "Meta" has no "TAGS"; otherwise the ";"-separated tokens in upper
        case without any "Favorites". */
    static juce::StringArray readTags (const juce::XmlElement* document);

    TagMap tags;
};
