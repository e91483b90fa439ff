// The editor as its widgets' frame clock: every widget of the real editor that works per frame
// is stepped by the editor, and an editor that is not showing steps none of them.
#include "editor/EditorTestRig.h"

#include "editor/ZRTPellixView.h"
#include "support/GuiTestSupport.h"
#include "ui/foundation/ZRTComponent.h"
#include "ui/foundation/ZRTFrameClock.h"

#include <vector>

namespace pellix::test
{
namespace
{
void collectPerFrameWidgets (juce::Component& root, std::vector<ZRTComponent*>& found)
{
    for (auto* child : root.getChildren())
    {
        if (auto* widget = dynamic_cast<ZRTComponent*> (child); widget != nullptr && widget->isCallingVBlankCallback())
            found.push_back (widget);
        collectPerFrameWidgets (*child, found);
    }
}

struct ProbeWidget : ZRTComponent
{
    using ZRTComponent::ZRTComponent;
    void onVBlankCallback() override { ++frames; }
    int frames = 0;
};
} // namespace

TEST (EditorFrameClock, EveryPerFrameWidgetOfTheEditorIsSteppedByTheEditorsClock)
{
    EditorRig rig;
    auto& editor = rig.openEditor();
    auto* view = editor.getProductView();
    ASSERT_NE (view, nullptr);

    std::vector<ZRTComponent*> widgets;
    collectPerFrameWidgets (editor, widgets);

    // The displays and meters of the product view at least, and the knob containers.
    for (auto* expected : std::initializer_list<ZRTComponent*> { view->getTapDisplay(), view->getLfoScope(), view->getFilterGraphic(),
                                                                 &view->getInputMeter(), &view->getOutputMeter() })
        EXPECT_NE (std::find (widgets.begin(), widgets.end(), expected), widgets.end());
    EXPECT_GE (widgets.size(), 10u);

    for (auto* widget : widgets)
    {
        EXPECT_EQ (widget->getFrameClock(), static_cast<ZRTFrameClock*> (&editor))
            << widget->getName() << " (" << typeid (*widget).name() << ") has a display refresh of its own";
        EXPECT_TRUE (editor.hasFrameClient (*widget));
    }
    EXPECT_EQ (editor.getNumFrameClients(), (int) widgets.size());

    // Closing the editor leaves nothing registered behind (the widgets die with it).
    rig.closeEditor();
}

TEST (EditorFrameClock, AnEditorThatIsNotShowingStepsNothing)
{
    EditorRig rig;
    auto& editor = rig.openEditor();
    ProbeWidget probe (&rig.processor());
    probe.setCallVBlankCallback (true);
    editor.getMainView()->addAndMakeVisible (probe);
    ASSERT_TRUE (editor.hasFrameClient (probe));

    // Without a window the editor is not showing: frames come and go, nothing is stepped.
    ManualClock time;
    for (int i = 0; i < 10; ++i, time.advance (1000.0 / 60.0))
        EXPECT_FALSE (editor.stepFrame (time.now()));
    EXPECT_EQ (probe.frames, 0);
    EXPECT_EQ (editor.getNumShowingQueries(), 10);

    editor.getMainView()->removeChildComponent (&probe);
    EXPECT_FALSE (editor.hasFrameClient (probe));
}
} // namespace pellix::test
