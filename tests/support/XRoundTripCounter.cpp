/*
 * Swaps the framework's XGetWindowProperty entry in its X11 symbol table for a wrapper that bumps
 * a process-wide atomic count and forwards to the saved pointer. The destructor puts the saved
 * pointer back. Only an instance made while no wrapper is installed takes it over.
 */
#include "support/XRoundTripCounter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
// The framework's table of Xlib entry points is internal: it needs Xlib's types in scope, as the
// framework's own build has them.
 #include <X11/Xlib.h>
 #include <X11/Xatom.h>
 #include <X11/Xresource.h>
 #include <X11/Xutil.h>
 #include <X11/Xmd.h>
 #include <X11/keysym.h>
 #include <X11/XKBlib.h>
 #include <X11/cursorfont.h>
 #if JUCE_USE_XRANDR
  #include <X11/extensions/Xrandr.h>
 #endif
 #if JUCE_USE_XINERAMA
  #include <X11/extensions/Xinerama.h>
 #endif
 #if JUCE_USE_XSHM
  #include <X11/extensions/XShm.h>
 #endif
 #if JUCE_USE_XRENDER
  #include <X11/extensions/Xrender.h>
  #include <X11/extensions/Xcomposite.h>
 #endif
 #if JUCE_USE_XCURSOR
  #include <X11/Xcursor/Xcursor.h>
 #endif
 #undef SIZEOF
 #undef KeyPress
 #include <juce_gui_basics/native/x11/juce_linux_X11_Symbols.h>
#endif

#include <atomic>

namespace pellix::test
{
namespace
{
// Shared by all instances; relaxed order suffices because only the count itself is read.
std::atomic<std::int64_t> queries { 0 };

#if JUCE_LINUX || JUCE_BSD
// Non-null exactly while some instance has the wrapper installed, which also stops a second
// instance from wrapping the wrapper.
juce::X11Symbols::XGetWindowProperty original = nullptr;

int countingGetWindowProperty (::Display* display, ::Window window, Atom property, long offset, long length, Bool remove,
                               Atom type, Atom* actualType, int* actualFormat, unsigned long* numItems,
                               unsigned long* bytesAfter, unsigned char** data)
{
    // Counted before forwarding, so failed queries count too.
    queries.fetch_add (1, std::memory_order_relaxed);
    return original (display, window, property, offset, length, remove, type, actualType, actualFormat, numItems,
                     bytesAfter, data);
}
#endif
} // namespace

XRoundTripCounter::XRoundTripCounter()
{
    // Reset on every construction, whether or not this instance installs the wrapper.
    queries = 0;
#if JUCE_LINUX || JUCE_BSD
    // Null when the framework has not loaded Xlib; then nothing is installed and isInstalled stays
    // false.
    auto* symbols = juce::X11Symbols::getInstanceWithoutCreating();
    if (symbols == nullptr || original != nullptr)
        return;

    // Saved before replacing so the wrapper can forward to the real function.
    original = symbols->xGetWindowProperty;
    symbols->xGetWindowProperty = countingGetWindowProperty;
    mInstalled = true;
#endif
}

XRoundTripCounter::~XRoundTripCounter()
{
#if JUCE_LINUX || JUCE_BSD
    // Only the installing instance restores the entry, so another instance's wrapper is left
    // alone.
    if (! mInstalled)
        return;

    if (auto* symbols = juce::X11Symbols::getInstanceWithoutCreating())
        symbols->xGetWindowProperty = original;
    // Cleared so that a later instance can install the wrapper again.
    original = nullptr;
#endif
}

std::int64_t XRoundTripCounter::getCount() const noexcept
{
    return queries.load (std::memory_order_relaxed);
}
} // namespace pellix::test
