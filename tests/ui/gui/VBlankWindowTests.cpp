// The per-frame callback driven by the display's refresh of a real window.
#include "support/CoreServicesHarness.h"
#include "support/GuiTestSupport.h"
#include "support/MessagePump.h"
#include "support/TestSupportFolder.h"

#include "ui/foundation/ZRTComponent.h"

namespace pellix::test
{
namespace
{
struct FrameCounter : ZRTComponent
{
    using ZRTComponent::ZRTComponent;
    // Counts the frame before running the hook, so a hook that switches the callback off still
    // leaves that frame counted.
    void onVBlankCallback() override
    {
        ++frames;
        if (onFrame)
            onFrame();
    }

    int frames = 0;
    std::function<void()> onFrame;
};

struct Window : juce::Component
{
    Window()
    {
        setSize (200, 120);
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        setVisible (true);
    }
    // Removing the peer here closes the native window whenever a test's window goes out of scope.
    ~Window() override { removeFromDesktop(); }
};
} // namespace

TEST (VBlankWindow, TheDisplayRefreshRunsTheCallbackOnlyWhileItIsOn)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
        << "no display: run this test under xvfb-run";

    TemporarySupportFolder folder;
    CoreServicesHarness harness ({ false, false });
    Window window;
    ASSERT_NE (window.getPeer(), nullptr);

    // Switched on before the widget is on screen: the attachment finds the peer when it is added.
    FrameCounter widget (&harness);
    widget.setCallVBlankCallback (true);
    window.addAndMakeVisible (widget);
    widget.setBounds (10, 10, 50, 50);

    EXPECT_TRUE (pumpMessagesUntil ([&] { return widget.frames >= 3; }, 20000));

    // After switching off, the count is taken and messages are pumped for 300; any frame counted
    // during that pump means the callback still ran.
    widget.setCallVBlankCallback (false);
    const auto framesWhenOff = widget.frames;
    pumpMessagesFor (300);
    EXPECT_EQ (widget.frames, framesWhenOff);

    widget.setCallVBlankCallback (true);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return widget.frames > framesWhenOff; }, 20000));
}

TEST (VBlankWindow, AWidgetMaySwitchItselfOffOrBeDestroyedWhileRefreshesRun)
{
    TemporarySupportFolder folder;
    CoreServicesHarness harness ({ false, false });
    Window window;

    FrameCounter selfStopping (&harness);
    // The hook switches its own widget off from inside the callback, so exactly one frame may be
    // counted, as checked after the loop.
    selfStopping.onFrame = [&] { selfStopping.setCallVBlankCallback (false); };
    window.addAndMakeVisible (selfStopping);
    // Switched on after the widget is already in the window, the reverse of the order used in the
    // first test.
    selfStopping.setCallVBlankCallback (true);

    for (int cycle = 0; cycle < 5; ++cycle)
    {
        auto widget = std::make_unique<FrameCounter> (&harness);
        window.addAndMakeVisible (*widget);
        widget->setCallVBlankCallback (true);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return widget->frames > 0; }, 20000));
        // Destroys a widget whose callback is still on while refreshes run; the child count shows
        // it has left the window.
        widget.reset();
        EXPECT_EQ (window.getNumChildComponents(), 2); // the self-stopping widget and its shadow
    }

    EXPECT_EQ (selfStopping.frames, 1);
    EXPECT_FALSE (selfStopping.isCallingVBlankCallback());
}
} // namespace pellix::test
