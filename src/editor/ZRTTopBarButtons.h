#pragma once

#include "core/ZRTMessageListener.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/ZRTLoadingAnimation.h"

#include <juce_events/juce_events.h>

/** The small icon buttons of the effect panel's top bar: the notification bell (a spinner while
    an installer downloads, a red dot while issues are queued), the tooltip switch and the
    settings button. Each is a 24 x 24 button that never toggles by a click, in the bar's four
    state colours (the bar may set others). Message thread only. */
namespace ZRTTopBar
{
/** Width and height of every top-bar button. */
inline constexpr int BUTTON_SIZE = 24;

/** The bar's state colours: off MONO_300, off and hovered MONO_100, on YELLOW_100, on and
    hovered YELLOW_200. */
void applyTopBarColours (ZRTButton& button);
} // namespace ZRTTopBar

/** A top-bar button that shows a spinner in place of its icon while `hasActiveJobs()` says that
    background work runs; a 100 ms timer asks. */
class ZRTTopBarAnimatedButton : public ZRTButton,
                                public juce::Timer
{
public:
    static constexpr int POLL_INTERVAL_MS = 100;
    static constexpr int SPINNER_SIZE = 14;
    static constexpr float SPINNER_DOT_SIZE = 2.5f;

    explicit ZRTTopBarAnimatedButton (ZRTProcessorInterface* processorInterface);
    ~ZRTTopBarAnimatedButton() override;

    /** Whether the spinner should show. */
    virtual bool hasActiveJobs() = 0;
    /** Runs after every poll. */
    virtual void onTimerTick() {}

    bool isAnimating() const noexcept { return mAnimating; }
    ZRTLoadingAnimation& getSpinner() noexcept { return mSpinner; }

    /** The poll: starts or stops the spinner when `hasActiveJobs()` changed. */
    void timerCallback() override;
    /** Nothing while animating (the spinner alone shows), otherwise the button's look. */
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    bool mAnimating = false;
    ZRTLoadingAnimation mSpinner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTTopBarAnimatedButton)
};

/** The bell: opens the issue popup on a press (also with an empty queue), spins while an
    installer download runs and carries a red dot while issues are queued. */
class ZRTTopBarNotificationButton : public ZRTTopBarAnimatedButton,
                                    public ZRTMessageListener
{
public:
    static inline const juce::String CLOSE_MOD_MATRIX { "CLOSE_MOD_MATRIX" };
    static constexpr float RED_DOT_SIZE = 6.0f;

    explicit ZRTTopBarNotificationButton (ZRTProcessorInterface* processorInterface);

    /** True while an installer download job runs. */
    bool hasActiveJobs() override;

    /** The red dot's area: 6 x 6, 4 pixels right of and 10 above the button's centre. */
    juce::Rectangle<float> getRedDotBounds() const;

    void mouseDown (const juce::MouseEvent& e) override;
    void paintOverChildren (juce::Graphics& g) override;
    void messageReceived (const ZRTMessage* message) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTTopBarNotificationButton)
};

/** Switches every tooltip of the editor on or off through the global setting "TOOLTIP_STATE";
    lit while tooltips are on. */
class ZRTTopBarTooltipButton : public ZRTButton,
                               public ZRTMessageListener
{
public:
    explicit ZRTTopBarTooltipButton (ZRTProcessorInterface* processorInterface);

    void mouseDown (const juce::MouseEvent& e) override;
    void messageReceived (const ZRTMessage* message) override;

private:
    bool _readTooltipState() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTTopBarTooltipButton)
};

/** The gear that opens the settings menu; what a press does is the `onClick` its owner sets. */
class ZRTTopBarSettingsButton : public ZRTButton
{
public:
    explicit ZRTTopBarSettingsButton (ZRTProcessorInterface* processorInterface);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTTopBarSettingsButton)
};
