#include "editor/ZRTEditorScreenshot.h"

#include "core/ZRTLogger.h"
#include "platform/ZRTAtomicFile.h"
#include "platform/ZRTPlatformLauncher.h"

juce::String ZRTEditorScreenshot::makeFileName (const juce::String& productName, juce::Time time)
{
    return productName + " " + time.toString (true, true, true, false) + ".png";
}

juce::Image ZRTEditorScreenshot::render (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, IMAGE_SCALE);
}

bool ZRTEditorScreenshot::writePng (const juce::Image& image, const juce::File& target)
{
    if (! image.isValid())
        return false;

    juce::MemoryOutputStream encoded;
    juce::PNGImageFormat png;

    if (! png.writeImageToStream (image, encoded))
        return false;

    if (! target.getParentDirectory().createDirectory())
        return false;

    return ZRTAtomicFile::replaceContent (target, encoded.getData(), encoded.getDataSize());
}

juce::File ZRTEditorScreenshot::save (juce::Component& component, const juce::String& productName,
                                      const juce::File& folder, juce::Time time)
{
    const auto file = folder.getChildFile (makeFileName (productName, time));

    if (! writePng (render (component), file) || ! file.existsAsFile())
    {
        ZRTLogger::writeToLogStatic ("Screenshot could not be written: " + file.getFullPathName(), ZRTLogLevel::Warn);
        return {};
    }

    ZRTPlatformLauncher::revealFile (file);
    return file;
}
