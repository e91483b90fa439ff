#pragma once

// The X display as another client sees it: which top-level windows are mapped, and a pointer
// that moves and clicks as the user's would. Each call opens a connection of its own, so these
// see the windows of every framework copy in the process (a hosted plug-in has its own) and of
// other processes alike. Include after the framework's headers: Xlib's macros break them.

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <vector>

namespace pellix::test
{
struct TopLevelWindow
{
    juce::String name;
    juce::Rectangle<int> bounds;
};

/** The mapped top-level windows of the display whose title is `name`. */
inline std::vector<TopLevelWindow> findWindowsNamed (const juce::String& name)
{
    std::vector<TopLevelWindow> found;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return found;

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes (display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
                continue;
            // The framework names its windows in UTF-8, which XFetchName does not hand out.
            XTextProperty title {};
            if (XGetWMName (display, children[i], &title) != 0 && title.value != nullptr)
            {
                if (juce::String::fromUTF8 ((const char*) title.value, (int) title.nitems) == name)
                    found.push_back ({ name, { attributes.x, attributes.y, attributes.width, attributes.height } });
                XFree (title.value);
            }
        }
        if (children != nullptr)
            XFree (children);
    }

    XCloseDisplay (display);
    return found;
}

/** Moves the display's pointer, as the user's mouse would (the window under it hears of it). */
inline void movePointerTo (juce::Point<int> screenPosition)
{
    if (auto* display = XOpenDisplay (nullptr))
    {
        XWarpPointer (display, None, DefaultRootWindow (display), 0, 0, 0, 0, screenPosition.x, screenPosition.y);
        XSync (display, False);
        XCloseDisplay (display);
    }
}

/** Gives the keyboard focus to the innermost window at `screenPosition`, as a window manager does
    for the window clicked into. Where a plug-in's window is embedded in a host's, that is the
    plug-in's: its copy of the framework counts itself as the application in front only then. */
inline void focusWindowAt (juce::Point<int> screenPosition)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    auto window = DefaultRootWindow (display);
    for (;;)
    {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        XWarpPointer (display, None, DefaultRootWindow (display), 0, 0, 0, 0, screenPosition.x, screenPosition.y);
        if (XQueryPointer (display, window, &root, &child, &rootX, &rootY, &x, &y, &mask) == 0 || child == 0)
            break;
        window = child;
    }

    if (window != DefaultRootWindow (display))
        XSetInputFocus (display, window, RevertToParent, CurrentTime);
    XSync (display, False);
    XCloseDisplay (display);
}

/** Presses and releases the left button at `screenPosition` through the display's test
    extension: the server delivers it as it would a real click. False when the display lacks
    the extension. */
inline bool clickAt (juce::Point<int> screenPosition)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    const auto available = XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor) != 0;
    if (available)
    {
        XTestFakeMotionEvent (display, -1, screenPosition.x, screenPosition.y, CurrentTime);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XSync (display, False);
        XTestFakeButtonEvent (display, 1, False, 50);
        XSync (display, False);
    }

    XCloseDisplay (display);
    return available;
}

/** Presses `keySym` (an X key symbol such as XK_Escape) through the display's test extension, for
    the window that has the keyboard focus, and releases it `holdMs` later, as a finger would: a
    release that arrives with the press hides what the press alone does. */
inline bool pressKey (unsigned long keySym, unsigned long holdMs = 150)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    const auto keyCode = XKeysymToKeycode (display, (KeySym) keySym);
    const auto available = XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor) != 0 && keyCode != 0;
    if (available)
    {
        XTestFakeKeyEvent (display, keyCode, True, CurrentTime);
        XTestFakeKeyEvent (display, keyCode, False, holdMs);
        XSync (display, False);
    }

    XCloseDisplay (display);
    return available;
}
} // namespace pellix::test
