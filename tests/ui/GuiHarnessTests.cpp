// The drawing-test tools themselves: rendering with the software renderer, probes with a
// tolerance, and synthesised mouse events reaching a component's handlers.
#include "support/GuiTestSupport.h"

namespace pellix::test
{
namespace
{
struct TwoToneComponent : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::red);
        // The right half is getWidth() / 2 columns: columns 10 to 19 of a 20-wide component. With
        // an odd width, integer division leaves the extra column black.
        g.fillRect (getLocalBounds().removeFromRight (getWidth() / 2));
    }
};

struct MouseRecorder : juce::Component
{
    // Records the click count so a double click shows up as "down 2", and keeps whether the
    // modifiers mark a popup-menu press.
    void mouseDown (const juce::MouseEvent& e) override { events.add ("down " + juce::String (e.getNumberOfClicks())); popup = e.mods.isPopupMenu(); }
    // The distance is signed: a drag upwards gives a negative value.
    void mouseDrag (const juce::MouseEvent& e) override { lastDragDistance = e.getDistanceFromDragStartY(); events.add ("drag"); }
    void mouseUp (const juce::MouseEvent&) override { events.add ("up"); }
    void mouseDoubleClick (const juce::MouseEvent&) override { events.add ("double"); }

    juce::StringArray events;
    bool popup = false;
    int lastDragDistance = 0;
};
} // namespace

TEST (GuiHarness, RendersWithTheSoftwareRendererAtAScale)
{
    TwoToneComponent component;
    component.setSize (20, 10);

    // At scale 2 the 20 x 10 component becomes 40 x 20, so the last pixel moves but stays red.
    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto image = renderComponent (component, scale);
        EXPECT_EQ (image.getWidth(), juce::roundToInt (20 * scale));
        EXPECT_TRUE (pixelNear (image, 1, 1, juce::Colours::black));
        EXPECT_TRUE (pixelNear (image, image.getWidth() - 1, image.getHeight() - 1, juce::Colours::red));
    }
}

TEST (GuiHarness, ProbesReportTheDifferenceAndStayInsideTheImage)
{
    // Every pixel of the 4 x 4 image is 0x80 grey.
    const auto image = renderDrawing (4, 4, [] (juce::Graphics& g) { g.fillAll (juce::Colour (0xff808080)); });
    // 0x82 differs by 2 in each channel, inside the tolerance of 2; 0x84 differs by 4 and fails.
    EXPECT_TRUE (pixelNear (image, 0, 0, juce::Colour (0xff828282), 2));
    EXPECT_FALSE (pixelNear (image, 0, 0, juce::Colour (0xff848484), 2));
    // x 4 is one past the right edge and x -1 one before the left; both probes report false
    // instead of reading outside the image.
    EXPECT_FALSE (pixelNear (image, 4, 0, juce::Colour (0xff808080)));
    EXPECT_FALSE (pixelNear (image, -1, 0, juce::Colour (0xff808080)));

    const auto halfRed = renderDrawing (1, 1, [] (juce::Graphics& g) { g.fillAll (juce::Colours::red.withAlpha (0.5f)); });
    // Half-transparent red composited over black reads 0x80 red.
    EXPECT_TRUE (pixelNearOver (halfRed, 0, 0, juce::Colour (0xff800000), juce::Colours::black, 2));
}

TEST (GuiHarness, AnEmptyComponentRendersSafely)
{
    TwoToneComponent component;
    // The component was never given a size, yet rendering still yields a valid, fully transparent
    // image.
    const auto image = renderComponent (component);
    EXPECT_TRUE (image.isValid());
    EXPECT_TRUE (isFullyTransparent (image));
}

TEST (GuiHarness, SynthesisedMouseEventsReachTheHandlers)
{
    MouseRecorder recorder;
    recorder.setSize (50, 200);

    // A drag from y 100 to y 40 in 3 steps gives one down, three drags and one up, ending 60
    // pixels above where it started.
    MouseEvents::drag (recorder, { 10, 100 }, { 10, 40 }, 3);
    EXPECT_EQ (recorder.events.joinIntoString (","), "down 1,drag,drag,drag,up");
    EXPECT_EQ (recorder.lastDragDistance, -60);

    recorder.events.clear();
    MouseEvents::doubleClick (recorder, { 5, 5 });
    // The second press carries a click count of 2, and the double-click callback follows its
    // release.
    EXPECT_EQ (recorder.events.joinIntoString (","), "down 2,up,double");

    // rightDown only builds the event; it is handed to mouseDown directly to check its popup-menu
    // modifier.
    recorder.mouseDown (MouseEvents::rightDown (recorder, { 5, 5 }));
    EXPECT_TRUE (recorder.popup);
}

TEST (GuiHarness, ManualClockMovesOnlyWhenTold)
{
    ManualClock clock (10.0);
    // The function keeps reading the clock, so advancing the clock changes what a later call
    // returns.
    auto now = clock.asFunction();
    EXPECT_DOUBLE_EQ (now(), 10.0);
    clock.advance (16.5);
    EXPECT_DOUBLE_EQ (now(), 26.5);
}
} // namespace pellix::test
