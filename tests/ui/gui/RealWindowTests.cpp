// A real top-level window on the (virtual) display: the peer opens, paints and closes.
#include "support/GuiTestSupport.h"
#include "support/MessagePump.h"

namespace pellix::test
{
namespace
{
struct PaintCounter : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkslateblue);
        ++paints;
    }
    // Read through load() by the wait predicate; each paint call adds one, so a value above zero
    // shows the peer has painted at least once.
    std::atomic<int> paints { 0 };
};
} // namespace

TEST (RealWindow, OpensPaintsAndClosesOnTheDisplay)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
        << "no display: run this test under xvfb-run";

    // Three open and close cycles check that a fresh peer can be made after the previous one was
    // removed.
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        PaintCounter content;
        content.setSize (120, 80);
        content.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        content.setVisible (true);
        ASSERT_NE (content.getPeer(), nullptr);

        content.repaint();
        // repaint only queues the paint, which runs while messages are pumped here.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return content.paints.load() > 0; }, 10000));

        content.removeFromDesktop();
        EXPECT_EQ (content.getPeer(), nullptr);
    }
}
} // namespace pellix::test
