// The open notification popup in the real editor, in a real window at the largest scale: the
// editor's displays below it repaint every frame, and its card, with nothing changing in it, is
// not rendered again for any of those frames.
#include "LiveEditorCapture.h"
#include "editor/EditorTestRig.h"
#include "host/DisplayCapture.h"

#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTIssueNotification.h"
#include "support/GuiTestSupport.h"
#include "support/MessagePump.h"

namespace pellix::test
{
namespace
{
/** Sees every paint of the area it covers, drawing nothing itself. */
class PaintProbe final : public juce::Component
{
public:
    PaintProbe() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics&) override { ++paints; }

    int paints = 0;
};
} // namespace

TEST (IssuePopupRepaint, TheOpenCardIsNotRenderedAgainWhileNothingInItChanges)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
        << "no display: run this test under xvfb-run";

    EditorRig rig;
    // The displays below repaint only while they have something new to show: audio runs.
    AudioThread audio (rig.processor());
    rig.settings().setSetting (ZRTGlobalInfoDefines::EDITOR_SCALE_FACTOR, 2.0);
    auto notice = std::make_shared<ZRTIssues::Notification> (&rig.processor(), "Preset saved", "Lush Pad", "");
    rig.processor().getActionableIssueManager()->addActionableIssue (notice, true, true);

    host::EditorWindow window;
    window.setEditor (std::unique_ptr<juce::AudioProcessorEditor> (rig.processor().createEditorIfNeeded()));
    auto* editor = dynamic_cast<PellixAudioProcessorEditor*> (window.getEditor());
    ASSERT_NE (editor, nullptr);
    auto& popup = editor->getMainView()->getActionableIssueView();
    ASSERT_TRUE (popup.isVisible());

    // Over the whole card, as one of its children: painted whenever the card is rendered.
    auto* card = popup.getShownPanel();
    ASSERT_NE (card, nullptr);
    PaintProbe probe;
    card->addAndMakeVisible (probe);
    probe.setBounds (card->getLocalBounds());
    const auto shown = captureWhenReady (window, 30000, [&] (const juce::Image&) { return probe.paints > 0; });
    ASSERT_GT (probe.paints, 0) << "the card was never painted";
    saveSnapshotIfRequested (shown, "issue-popup-scale-2");

    // What lies below keeps repainting: the region of the popup over the editor's displays.
    PaintProbe below;
    popup.addAndMakeVisible (below);
    below.toBack();
    below.setBounds (popup.getLocalBounds());

    // Frames as the display gives them; the first few may still carry the opening's repaints.
    int frames = 0;
    const juce::VBlankAttachment frameCounter (&probe, [&frames] { ++frames; });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return frames >= 10; }, 30000));

    probe.paints = 0;
    below.paints = 0;
    frames = 0;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return frames >= 60; }, 60000));

    // Without repaints below, the test would show nothing.
    EXPECT_GT (below.paints, 10) << "over " << frames << " frames";
    EXPECT_EQ (probe.paints, 0) << "over " << frames << " frames";

    card->removeChildComponent (&probe);
    popup.removeChildComponent (&below);
    window.closeEditor();
}
} // namespace pellix::test
