#pragma once

#include "core/ZRTProcessorAccess.h"

#include <juce_core/juce_core.h>

#include <map>

/** The tags of every preset file below "Presets", read once when the processor is built from
    each file's "Meta" attribute "TAGS".

    Every instance runs the scan when it is built, so its work is bounded: a file larger than
    `maxFileBytes` is not read for its tags, and the scan ends after `maxScanFiles` files or
    `maxScanBytes` bytes read, whichever comes first. A file reached through several links is
    read, and counted, once per link. Each bound reached gives one warning per scan. */
class ZRTDiskPresetTags : public ZRTProcessorAccess
{
public:
    /** A preset of this product is a few kilobytes (its whole state as XML); this is a hundred
        times that. A larger file is no preset we wrote: it gets an empty tag list unread (one
        look at its size), and still loads when the user picks it. */
    static constexpr juce::int64 maxFileBytes = 256 * 1024;
    /** A pack holds a few hundred presets and a large library tens of packs; this is ten times
        such a library, and reads in about a second. Files past it get no entry. */
    static constexpr int maxScanFiles = 10000;
    /** Room for `maxScanFiles` presets of three kilobytes (ours are two to three); it keeps a
        folder of files just under `maxFileBytes` (or many links to one) from costing more than
        such a library, about a second. Files past it get no entry. */
    static constexpr juce::int64 maxScanBytes = 32 * 1024 * 1024;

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

    /** What one scan did. */
    struct ScanTotals
    {
        /** Files taken up: read, refused unread, or skipped for their size. */
        int files = 0;
        /** Bytes read from them. */
        juce::int64 bytes = 0;
        /** Files larger than `maxFileBytes`, not read. */
        int oversized = 0;
        /** The scan stopped at `maxScanFiles` or `maxScanBytes`. */
        bool stopped = false;
    };

    /** Scans the preset files of every pack, within the bounds above. Message thread (processor
        construction); allocates, reads files. */
    explicit ZRTDiskPresetTags (ZRTProcessorInterface* processorInterface);

    /** The tags of one preset document: empty without a "Meta" child (any case) or without a
        document; "ERROR" when "Meta" has no "TAGS"; otherwise the ";"-separated tokens in upper
        case without any "Favorites". */
    static juce::StringArray readTags (const juce::XmlElement* document);

    TagMap tags;
    ScanTotals scanned;
};
