/*
 * Loads Xlib and libGL at run time, looks up the eight functions the check needs, and on a
 * connection of its own asks for the GLX extension, a frame buffer configuration of the
 * framework's default pixel format and a context of the first configuration. A missing library,
 * symbol, display, extension, configuration or context each give available false with a reason for
 * the log. On success the test context is destroyed at once. canCreateContext runs the check on
 * the environment's display and keeps the answer in a function-local static.
 */
#include "editor/ZRTOpenGLAvailability.h"

namespace ZRTOpenGLAvailability
{
namespace
{
// Xlib's and GLX's headers define macros (None, Bool, Status...) that clash with names in the
// sources batched with this one, so their few values are spelled out here; they are part of the
// GLX protocol and never change.
constexpr int glxDoubleBuffer = 5;
constexpr int glxRedSize = 8;
constexpr int glxGreenSize = 9;
constexpr int glxBlueSize = 10;
constexpr int glxAlphaSize = 11;
constexpr int glxDepthSize = 12;
constexpr int glxStencilSize = 13;
constexpr int glxAccumRedSize = 14;
constexpr int glxAccumGreenSize = 15;
constexpr int glxAccumBlueSize = 16;
constexpr int glxAccumAlphaSize = 17;
constexpr int glxRenderType = 0x8011;
constexpr int glxRgbaBit = 0x1;
constexpr int glxRgbaType = 0x8014;
constexpr int xTrue = 1;
constexpr int xNone = 0;

using OpenDisplay = void* (*) (const char*);
using CloseDisplay = int (*) (void*);
using DefaultScreen = int (*) (void*);
using Free = int (*) (void*);
using QueryExtension = int (*) (void*, int*, int*);
using ChooseFBConfig = void** (*) (void*, int, const int*, int*);
using CreateNewContext = void* (*) (void*, void*, int, void*, int);
using DestroyContext = void (*) (void*, void*);

// getFunction returns an untyped pointer; nothing checks that the alias matches the symbol's real
// signature, so each alias above must match it exactly.
template <typename Function>
Function find (juce::DynamicLibrary& library, const char* name)
{
    return reinterpret_cast<Function> (library.getFunction (name));
}
} // namespace

Result probeDisplay (const juce::String& displayName)
{
    // Both libraries close when these objects go out of scope at return, after every GLX and Xlib
    // call below has finished.
    juce::DynamicLibrary xlib, gl;

    if (! xlib.open ("libX11.so.6"))
        return { false, "Xlib cannot be loaded" };

    if (! gl.open ("libGL.so.1"))
        return { false, "libGL cannot be loaded" };

    const auto openDisplay = find<OpenDisplay> (xlib, "XOpenDisplay");
    const auto closeDisplay = find<CloseDisplay> (xlib, "XCloseDisplay");
    const auto defaultScreen = find<DefaultScreen> (xlib, "XDefaultScreen");
    const auto xFree = find<Free> (xlib, "XFree");
    const auto queryExtension = find<QueryExtension> (gl, "glXQueryExtension");
    const auto chooseConfig = find<ChooseFBConfig> (gl, "glXChooseFBConfig");
    const auto createContext = find<CreateNewContext> (gl, "glXCreateNewContext");
    const auto destroyContext = find<DestroyContext> (gl, "glXDestroyContext");

    if (openDisplay == nullptr || closeDisplay == nullptr || defaultScreen == nullptr || xFree == nullptr
        || queryExtension == nullptr || chooseConfig == nullptr || createContext == nullptr || destroyContext == nullptr)
        return { false, "the GLX functions are missing" };

    // An empty name passes null, which makes XOpenDisplay use the DISPLAY environment variable.
    auto* display = openDisplay (displayName.isEmpty() ? nullptr : displayName.toRawUTF8());

    if (display == nullptr)
        return { false, "the display cannot be opened" };

    // The result starts unavailable with an empty reason; only a created context sets available.
    Result result;
    int errorBase = 0, eventBase = 0;

    if (queryExtension (display, &errorBase, &eventBase) == 0)
    {
        result.reason = "the display has no GLX extension";
    }
    else
    {
        // The framework's default pixel format (8 bits a channel, 16-bit depth), as it asks for it.
        const int attributes[] = { glxRenderType, glxRgbaBit, glxDoubleBuffer, xTrue,
                                   glxRedSize, 8, glxGreenSize, 8, glxBlueSize, 8, glxAlphaSize, 8,
                                   glxDepthSize, 16, glxStencilSize, 0,
                                   glxAccumRedSize, 0, glxAccumGreenSize, 0, glxAccumBlueSize, 0, glxAccumAlphaSize, 0,
                                   xNone };
        int count = 0;
        // count receives the number of matching configurations; a null list or a count of 0 both
        // mean no match.
        auto** configs = chooseConfig (display, defaultScreen (display), attributes, &count);

        if (configs == nullptr || count == 0)
        {
            result.reason = "the display offers no frame buffer configuration for it";
        }
        else if (auto* context = createContext (display, configs[0], glxRgbaType, nullptr, xTrue))
        {
            destroyContext (display, context);
            result.available = true;
        }
        else
        {
            result.reason = "no GLX context could be created";
        }

        // The configuration list is freed whether or not a context could be made.
        if (configs != nullptr)
            xFree (configs);
    }

    // The connection is closed on every path that opened it.
    closeDisplay (display);
    return result;
}

const Result& canCreateContext()
{
    // Function-local static: the probe runs on the first call only, and every later call returns
    // the same result, a failure included.
    static const Result result = probeDisplay ({});
    return result;
}
} // namespace ZRTOpenGLAvailability
