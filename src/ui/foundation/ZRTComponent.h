#pragma once

#include "core/ZRTMessageListener.h"
#include "core/ZRTProcessorAccess.h"
#include "ui/foundation/ZRTComponentShadow.h"

class ZRTFrameClock;

#include <juce_gui_basics/juce_gui_basics.h>

/** The base of the toolkit's widgets: access to the instance's services, named messages of the
    bus, a drop-shadow sibling (inactive until the subclass switches it on) and an optional
    per-frame callback limited to the frame rate of the global settings. Inside a window with a
    frame clock (the editor) the callback comes from that clock, which steps only while the
    window shows; elsewhere from a display-refresh attachment of the widget's own. A widget that is
    disabled, or has a disabled ancestor, draws at alpha 0.75.

    Message thread only. */
class ZRTComponent : public juce::Component,
                     public ZRTProcessorAccess,
                     public ZRTMessageListener
{
public:
    explicit ZRTComponent (ZRTProcessorInterface* processorInterface);
    ~ZRTComponent() override;

    /** Switches the per-frame callback on or off. The time of the last call is kept, so switching
        off and on again does not make an extra call. The widget registers with the frame clock
        among its ancestors, now and whenever its parents change. */
    void setCallVBlankCallback (bool shouldCall);
    bool isCallingVBlankCallback() const noexcept { return callVBlankCallback; }

    /** Per-frame work (reading live values, advancing animations, repainting); called at most once
        per frame interval while the callback is on. Empty here. */
    virtual void onVBlankCallback() {}

    /** The refresh step that the display refresh runs with the present time (milliseconds of
        `juce::Time::getMillisecondCounterHiRes`): calls `onVBlankCallback` when more than the
        frame interval minus a 2 ms allowance has passed since the last call. Tests drive it with
        their own clock. */
    void runVBlankStep (double nowMilliseconds);

    /** Whether a frame is due: `now - last > interval - 2 ms`. */
    static bool isFrameDue (double nowMilliseconds, double lastMilliseconds, double intervalMilliseconds) noexcept;

    /** Whether the widget shows at this frame: it and its ancestors are visible and the frame
        clock found its window showing. Widgets ask this in their frame step instead of
        `isShowing`, which asks the window system every time. Without a clock it is `isShowing`. */
    bool isShowingInFrame() const;
    /** Whether this frame is the first one shown after the window was hidden or minimised (always
        false without a clock). Meters start from silence then. */
    bool isFirstFrameAfterHidden() const noexcept;
    /** The clock that steps this widget, or null when it is stepped by its own attachment or not at all. */
    ZRTFrameClock* getFrameClock() const noexcept { return mFrameClock; }

    /** The frame interval of the global settings (1000 / 60 ms without them). */
    double getFrameIntervalMilliseconds() const;
    /** The same for any holder of a processor interface (a frame clock, say), which may be null. */
    static double frameIntervalMillisecondsOf (ZRTProcessorInterface* processorInterface);

    /** This component's rectangle in the unscaled design coordinates of the editor that contains
        it: its position relative to the editor and its size times the editor's scale factor.
        Empty when it is not inside an editor. */
    juce::Rectangle<float> getBoundsRelativeToEditor() const;

    ZRTComponentShadow& getComponentShadow() noexcept { return *componentShadow; }

    /** The dimming rule of the toolkit's widgets, for those that are not ZRTComponents (buttons):
        alpha 0.75 while `component` or an ancestor is disabled, 1 otherwise. Without `force` the
        alpha is touched only when the effective enablement differs from `isDimmed`, so an alpha
        other code set stays. */
    static void updateDimmingOf (juce::Component& component, bool& isDimmed, bool force);

    void enablementChanged() override;
    /** Joining a disabled parent (or leaving one) dims (or restores) the widget as an enablement
        change would. Subclasses that override it call this one. */
    void parentHierarchyChanged() override;

protected:
    /** The drop-shadow sibling; subclasses activate it and choose its mode. */
    std::unique_ptr<ZRTComponentShadow> componentShadow;

private:
    friend class ZRTFrameClock;
    /** Called by a clock that is destroyed while this widget is still registered. */
    void frameClockGone (ZRTFrameClock& clock) noexcept;
    /** Registers with the clock among the ancestors, or falls back to an own attachment. */
    void updateFrameSource();

    std::unique_ptr<juce::VBlankAttachment> vBlankAttachment;
    ZRTFrameClock* mFrameClock = nullptr;
    bool callVBlankCallback = false;
    double lastVBlankCallbackTime = 0.0;
    bool isDimmed = false;

    void updateDimming (bool force);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTComponent)
};
