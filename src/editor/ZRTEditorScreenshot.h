#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's screenshot: a PNG of the whole editor at twice its size, named after the product
    and the local time, written so that an older file of the same name is replaced only by a
    complete new one. Message thread only; allocates and writes a file. */
class ZRTEditorScreenshot
{
public:
    static constexpr float IMAGE_SCALE = 2.0f;

    /** product + " " + the framework's local date and time with seconds on the 12-hour clock +
        ".png", e.g. "Pellix 10 Dec 2026 4:51:09pm.png". */
    static juce::String makeFileName (const juce::String& productName, juce::Time time);

    /** The component's whole area at IMAGE_SCALE. */
    static juce::Image render (juce::Component& component);

    /** Encodes the image as PNG and puts it in place of `target` in one step (the folder is
        created when missing). False, with the old file untouched, when that fails. */
    static bool writePng (const juce::Image& image, const juce::File& target);

    /** Renders, writes into `folder` and reveals the file in the file browser. Returns the file,
        or a default File when it could not be written (then nothing is revealed). A failure's
        log line names the instance when `component` is an instance's (a ZRTProcessorAccess). */
    static juce::File save (juce::Component& component, const juce::String& productName,
                            const juce::File& folder, juce::Time time);
};
