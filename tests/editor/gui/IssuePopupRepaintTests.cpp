// The open notification popup in the real editor, in a real window at the largest scale: with
// nothing changing in it, no part of it is painted again frame after frame.
#include "LiveEditorCapture.h"
#include "editor/EditorTestRig.h"
#include "host/DisplayCapture.h"

#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTIssueNotification.h"
#include "support/GuiTestSupport.h"
#include "support/MessagePump.h"

#include <iostream>

namespace pellix::test
{
namespace
{
/** Sees every paint of the area it covers, drawing nothing itself. */
class PaintProbe final : public juce::Component
{
public:
    PaintProbe() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override
    {
        ++paints;
        areas.add (g.getClipBounds());
    }

    int paints = 0;
    juce::RectangleList<int> areas;
};
} // namespace

TEST (IssuePopupRepaint, TheOpenPopupIsNotPaintedAgainWhileNothingChanges)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
        << "no display: run this test under xvfb-run";

    EditorRig rig;
    rig.settings().setSetting (ZRTGlobalInfoDefines::EDITOR_SCALE_FACTOR, 2.0);
    auto notice = std::make_shared<ZRTIssues::Notification> (&rig.processor(), "Preset saved", "Lush Pad", "");
    rig.processor().getActionableIssueManager()->addActionableIssue (notice, true, true);

    host::EditorWindow window;
    window.setEditor (std::unique_ptr<juce::AudioProcessorEditor> (rig.processor().createEditorIfNeeded()));
    auto* editor = dynamic_cast<PellixAudioProcessorEditor*> (window.getEditor());
    ASSERT_NE (editor, nullptr);
    auto& popup = editor->getMainView()->getActionableIssueView();
    ASSERT_TRUE (popup.isVisible());

    // Over the whole popup, on top of its card.
    PaintProbe probe;
    popup.addAndMakeVisible (probe);
    probe.setBounds (popup.getLocalBounds());
    captureWhenReady (window, 30000, [&] (const juce::Image&) { return probe.paints > 0; });
    ASSERT_GT (probe.paints, 0) << "the popup was never painted";

    // Frames as the display gives them; the first few may still carry the opening's repaints.
    int frames = 0;
    const juce::VBlankAttachment frameCounter (&probe, [&frames] { ++frames; });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return frames >= 10; }, 30000));

    probe.paints = 0;
    probe.areas.clear();
    frames = 0;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return frames >= 60; }, 60000));

    for (const auto& area : probe.areas)
        std::cout << "painted again: " << area.toString() << std::endl;

    EXPECT_LE (probe.paints, 2) << "over " << frames << " frames";

    popup.removeChildComponent (&probe);
    window.closeEditor();
}
} // namespace pellix::test
