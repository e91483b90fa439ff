#pragma once

#include <cstdint>

namespace pellix::test
{
/** Counts the process's window-property queries to the X server (`XGetWindowProperty`, each a
    synchronous round trip; "is the window minimised" is one of them) for as long as it lives.
    It wraps the framework's own entry point to Xlib, which it loads at run time (so the symbol
    cannot be interposed at link time). Create it once a window exists (the framework has then
    loaded Xlib); message thread only. Without an X display it counts nothing. */
class XRoundTripCounter
{
public:
    XRoundTripCounter();
    ~XRoundTripCounter();

    XRoundTripCounter (const XRoundTripCounter&) = delete;
    XRoundTripCounter& operator= (const XRoundTripCounter&) = delete;

    /** The property queries since construction. */
    std::int64_t getCount() const noexcept;
    /** Whether the counter is in place (Xlib was loaded). */
    bool isInstalled() const noexcept { return mInstalled; }

private:
    bool mInstalled = false;
};
} // namespace pellix::test
