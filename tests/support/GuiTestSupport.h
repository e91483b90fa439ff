#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace pellix::test
{
/** Paints `component` and its children into a new ARGB image with the software renderer.
    The image is `scale` times the component's size; the component is drawn as if the editor's
    transform were `scale`. A component of zero width or height gives a 1 x 1 transparent image,
    so probes stay safe. */
juce::Image renderComponent (juce::Component& component, float scale = 1.0f);

/** Paints only what `paint` draws into a new ARGB image of the given size (software renderer),
    for drawing helpers that are not components. */
juce::Image renderDrawing (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                           juce::Colour background = juce::Colours::transparentBlack);

/** Compares the pixel at (x, y) with `expected`, each of A, R, G and B within `tolerance`
    (0-255). The failure message names the pixel, both colours and the largest difference. */
::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected,
                                      int tolerance = 2);

/** As `pixelNear`, but ignores alpha and compares the colour as it would appear composited
    over `background`. */
::testing::AssertionResult pixelNearOver (const juce::Image& image, int x, int y, juce::Colour expected,
                                          juce::Colour background, int tolerance = 2);

/** True when no pixel of the image has a non-zero alpha. */
bool isFullyTransparent (const juce::Image& image);

/** Writes the image as PNG when PELLIX_TEST_SNAPSHOT_DIR is set (for looking at what a test
    drew); does nothing otherwise. */
void saveSnapshotIfRequested (const juce::Image& image, const juce::String& name);

/** A clock a test moves by hand, for per-frame steps that take the present time in
    milliseconds. */
class ManualClock
{
public:
    explicit ManualClock (double startMs = 1000.0) : mNowMs (startMs) {}

    double now() const noexcept { return mNowMs; }
    void advance (double ms) noexcept { mNowMs += ms; }
    void set (double ms) noexcept { mNowMs = ms; }
    std::function<double()> asFunction() { return [this] { return mNowMs; }; }

private:
    double mNowMs;
};

/** Builds mouse events aimed at a component, as the peer would deliver them. Positions are in
    the component's own coordinates. */
struct MouseEvents
{
    static juce::MouseEvent make (juce::Component& target, juce::Point<float> position,
                                  juce::ModifierKeys modifiers = {}, int numberOfClicks = 1,
                                  juce::Point<float> mouseDownPosition = {}, bool wasDragged = false);

    /** Plain left button down, as delivered to mouseDown. */
    static juce::MouseEvent leftDown (juce::Component& target, juce::Point<float> position,
                                      juce::ModifierKeys extra = {});
    /** Right button (popup-menu) down. */
    static juce::MouseEvent rightDown (juce::Component& target, juce::Point<float> position);

    /** mouseDown, mouseDrag in `steps` equal steps to `to`, mouseUp, straight on the component. */
    static void drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to, int steps = 10,
                      juce::ModifierKeys extra = {});
    /** mouseDown and mouseUp at one place. */
    static void click (juce::Component& target, juce::Point<float> position, juce::ModifierKeys extra = {});
    /** The second press of a double click: mouseDown/mouseUp with two clicks, then mouseDoubleClick. */
    static void doubleClick (juce::Component& target, juce::Point<float> position, juce::ModifierKeys extra = {});
};
} // namespace pellix::test
