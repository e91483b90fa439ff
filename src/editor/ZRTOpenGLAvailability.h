#pragma once

#include <juce_core/juce_core.h>

/** Whether an OpenGL context can be made for the editor's windows on the display the framework
    uses. The framework's context on X11 assumes it can: on a display without GLX (a remote or
    minimal X server) it never draws and leaves the window black, and without a matching frame
    buffer configuration its render thread dereferences a null configuration. So the editor asks
    here first and keeps the software renderer when the answer is no.

    The answer is found once per process (it cannot change while the display stays) by opening a
    connection of its own and making a context as the framework would: the GLX extension, a frame
    buffer configuration of the framework's default pixel format, and a context of it. GLX and
    Xlib are loaded at run time, so a machine without them simply answers no. Message thread. */
namespace ZRTOpenGLAvailability
{
struct Result
{
    bool available = false;
    /** Why not, for the log; empty when available. */
    juce::String reason;
};

const Result& canCreateContext();

/** The check itself, on the display named (empty: the DISPLAY of the environment), uncached. */
Result probeDisplay (const juce::String& displayName);
} // namespace ZRTOpenGLAvailability
