#include "platform/ZRTSupportPaths.h"

#include <cstdlib>

juce::File ZRTSupportPaths::getSupportRoot()
{
    if (const char* overridden = std::getenv ("PELLIX_SUPPORT_DIR"); overridden != nullptr && *overridden != 0)
    {
        // A relative path counts from the working folder (juce::File wants absolute paths).
        const auto path = juce::String::fromUTF8 (overridden);
        return juce::File::isAbsolutePath (path) ? juce::File (path)
                                                 : juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    if (const char* dataHome = std::getenv ("XDG_DATA_HOME"); dataHome != nullptr && *dataHome == '/')
        return juce::File (juce::String::fromUTF8 (dataHome)).getChildFile ("Quorvel");

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (".local").getChildFile ("share").getChildFile ("Quorvel");
}
