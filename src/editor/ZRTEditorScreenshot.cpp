/*
 * Saves a component as a PNG. render snapshots it at IMAGE_SCALE, and writePng encodes in memory
 * before replacing the target through ZRTAtomicFile. save names the file after the product and the
 * time, then either logs a failure or reveals the written file.
 */
#include "editor/ZRTEditorScreenshot.h"

#include "core/ZRTLogger.h"
#include "core/ZRTLoggerStream.h"
#include "core/ZRTProcessorAccess.h"
#include "platform/ZRTAtomicFile.h"
#include "platform/ZRTPlatformLauncher.h"

juce::String ZRTEditorScreenshot::makeFileName (const juce::String& productName, juce::Time time)
{
    // Times are given to the second, so two shots within one second get the same name and the
    // later one replaces the earlier.
    return productName + " " + time.toString (true, true, true, false) + ".png";
}

juce::Image ZRTEditorScreenshot::render (juce::Component& component)
{
    // At IMAGE_SCALE 2, an 800x600 editor gives a 1600x1200 image.
    return component.createComponentSnapshot (component.getLocalBounds(), true, IMAGE_SCALE);
}

bool ZRTEditorScreenshot::writePng (const juce::Image& image, const juce::File& target)
{
    if (! image.isValid())
        return false;

    juce::MemoryOutputStream encoded;
    juce::PNGImageFormat png;

    // Encoding finishes in memory before the disk is touched, so a failed encode leaves the folder
    // and any old file as they were.
    if (! png.writeImageToStream (image, encoded))
        return false;

    // The folder is created here, and a folder that already exists passes.
    if (! target.getParentDirectory().createDirectory())
        return false;

    return ZRTAtomicFile::replaceContent (target, encoded.getData(), encoded.getDataSize());
}

juce::File ZRTEditorScreenshot::save (juce::Component& component, const juce::String& productName,
                                      const juce::File& folder, juce::Time time)
{
    const auto file = folder.getChildFile (makeFileName (productName, time));
    // The editor shot is an instance's: its lines name that instance.
    const auto* editor = dynamic_cast<const ZRTProcessorAccess*> (&component);
    auto* instance = editor != nullptr ? editor->getProcessorInterface() : nullptr;

    // A write reported as done still counts as failed when no file is found afterwards.
    if (! writePng (render (component), file) || ! file.existsAsFile())
    {
        const auto line = "Screenshot could not be written: " + file.getFullPathName();

        // The instance's own log stream is used when there is one; otherwise the process-wide log.
        if (instance != nullptr)
            instance->getLogStream() << ZRTLoggerStream::warn << line;
        else
            ZRTLogger::writeToLogStatic (line, ZRTLogLevel::Warn);

        return {};
    }

    // Revealing happens only after a successful write, and a launch failure goes to the instance's
    // sink when there is one.
    ZRTPlatformLauncher::revealFile (file, "the folder", ZRTLogger::launchFailureSinkOf (instance));
    return file;
}
