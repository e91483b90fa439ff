// The real editor in a window on the (virtual) display while audio runs: however many widgets
// work per frame, the process asks the X server at most once per display refresh whether the
// window shows, and not at all while the editor is hidden.
#include "LiveEditorCapture.h"
#include "editor/EditorTestRig.h"

#include "support/MessagePump.h"
#include "support/XRoundTripCounter.h"

namespace pellix::test
{
namespace
{
/** The window around the editor, as a host's; counts the display's refreshes it gets. */
struct HostWindow : juce::Component
{
    explicit HostWindow (juce::Component& editor)
    {
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible (true);
    }
    ~HostWindow() override { removeFromDesktop(); }

    juce::VBlankAttachment refreshes { this, [this] { ++numRefreshes; } };
    int numRefreshes = 0;
};
} // namespace

TEST (EditorFrameClockWindow, AtMostOneQuestionToTheServerPerRefreshAndNoneWhileHidden)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
        << "no display: run this test under xvfb-run";

    EditorRig rig;
    AudioThread audio (rig.processor());
    auto& editor = rig.openEditor();
    HostWindow window (editor);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window.numRefreshes >= 5 && audio.getBlocks() > 10; }, 20000));

    XRoundTripCounter counter;
    ASSERT_TRUE (counter.isInstalled());

    // Showing: the widgets are stepped, and each refresh costs at most one question (a few more
    // for the window manager's own events are allowed).
    const auto refreshesBefore = window.numRefreshes;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window.numRefreshes >= refreshesBefore + 60; }, 30000));
    const auto refreshesShown = window.numRefreshes - refreshesBefore;
    const auto questionsShown = counter.getCount();
    EXPECT_LE (questionsShown, refreshesShown + 4) << questionsShown << " questions in " << refreshesShown << " refreshes";
    EXPECT_GE (editor.getNumShowingQueries(), 1);

    // Hidden (a host hides the editor without closing it): nothing asks at all.
    editor.setVisible (false);
    const auto questionsBeforeHiding = counter.getCount();
    const auto refreshesBeforeHiding = window.numRefreshes;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window.numRefreshes >= refreshesBeforeHiding + 30; }, 30000));
    EXPECT_LE (counter.getCount() - questionsBeforeHiding, 2);

    editor.setVisible (true);
    window.removeChildComponent (&editor);
}
} // namespace pellix::test
