#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ZRTComponent;

/** The one display-refresh source of a window's widgets. Widgets that want per-frame work
    register with the nearest clock among their ancestors; once per frame the clock asks the
    window system a single time whether its window shows and, only if it does, steps every
    registered widget. Asking once per frame instead of once per widget matters on X11, where
    "is the window minimised" is a synchronous round trip to the server.

    The editor implements the two questions; the stepping is here so that it can be driven with
    any clock. Message thread only; the client list allocates when it grows. */
class ZRTFrameClock
{
public:
    virtual ~ZRTFrameClock();

    /** Adds a widget to the ones stepped every frame (once, however often it is added). */
    void addFrameClient (ZRTComponent& client);
    /** Removes a widget; safe while the clock is stepping (the widget is not stepped again). */
    void removeFrameClient (ZRTComponent& client);
    bool hasFrameClient (const ZRTComponent& client) const noexcept;
    int getNumFrameClients() const noexcept;

    /** The frame step the display refresh runs with the present time (milliseconds of
        `juce::Time::getMillisecondCounterHiRes`). When a frame is due and there is a client, it
        asks once whether the window shows and, if so, steps every client. Returns whether the
        clients were stepped. */
    bool stepFrame (double nowMilliseconds);

    /** The answer of the last frame that asked: whether the window showed. */
    bool isWindowShowingThisFrame() const noexcept { return mShowingThisFrame; }
    /** Whether this frame is the first that shows after frames that did not (or the first of all). */
    bool isFirstShowingFrame() const noexcept { return mShowingThisFrame && ! mShowedBefore; }

    /** How often the clock has asked the window system whether the window shows. */
    juce::int64 getNumShowingQueries() const noexcept { return mNumShowingQueries; }

    /** The nearest ancestor of `component` (itself included) that is a frame clock, or null. */
    static ZRTFrameClock* findFor (juce::Component* component);

protected:
    /** Whether the clock's window shows now (not hidden, not minimised): the one question to the
        window system per frame. */
    virtual bool isWindowShowing() const = 0;
    /** The interval between frames, from the frame rate of the global settings. */
    virtual double getFrameIntervalMilliseconds() const = 0;

private:
    void compactClients();

    std::vector<ZRTComponent*> mClients;
    double mLastFrameTime = 0.0;
    bool mShowingThisFrame = false;
    bool mShowedBefore = false;
    bool mIsStepping = false;
    bool mHasRemovedDuringStep = false;
    juce::int64 mNumShowingQueries = 0;
};
