// The main view: one content component below an ordered list of overlays that keep their
// visibility whenever they are re-stacked.
#include "core/ZRTMessageListener.h"
#include "core/ZRTMessageManagerInterface.h"
#include "definitions/ZRTInterfaceDefines.h"
#include "editor/IssueViewTestRig.h"
#include "editor/ZRTMainView.h"
#include "services/ZRTIssueNotification.h"
#include "support/CoreServicesHarness.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace pellix::test
{
namespace
{
// Builds a view at the 746 by 431 design size. Two overlays are added after the view's own
// notification popup, one shown and one hidden, so the tests can check that re-stacking keeps each
// overlay's visibility.
struct MainViewRig
{
    // Declared before view so it is constructed first, because view's initializer takes its
    // address.
    CoreServicesHarness services;
    ZRTMainView view { &services };
    // Declared after view, so both are destroyed before the view is.
    juce::Component lowerOverlay, upperOverlay;

    MainViewRig()
    {
        view.setBounds (0, 0, 746, 431);
        lowerOverlay.setVisible (true);
        upperOverlay.setVisible (false);
        // The order of the addOverlay calls is the stacking order: upperOverlay ends above
        // lowerOverlay, as the first test checks.
        view.addOverlay (lowerOverlay);
        view.addOverlay (upperOverlay);
    }

    // Gives -1 when child is not a direct child of view; the replacement check relies on this.
    int indexOf (juce::Component& child) { return view.getIndexOfChildComponent (&child); }
};
} // namespace

TEST (MainView, ContentAttachedLaterStaysBelowTheOverlaysWhoseVisibilityIsKept)
{
    MainViewRig rig;
    auto content = std::make_unique<juce::Component>();
    auto* contentPointer = content.get();
    // Hidden on purpose, so the visibility check afterwards proves that setContent shows the
    // content it receives.
    content->setVisible (false);

    // The view takes ownership here; contentPointer is kept only for comparing indices and bounds.
    rig.view.setContent (std::move (content));

    EXPECT_EQ (rig.indexOf (*contentPointer), 0);
    EXPECT_TRUE (contentPointer->isVisible());
    // The view's own notification popup is the first overlay; the two added ones follow it.
    const auto top = rig.view.getNumChildComponents() - 1;
    EXPECT_EQ (rig.indexOf (rig.upperOverlay), top);
    EXPECT_EQ (rig.indexOf (rig.lowerOverlay), top - 1);
    // The popup must lie strictly between the content at index 0 and the two added overlays.
    EXPECT_LT (rig.indexOf (rig.view.getActionableIssueView()), top - 1);
    EXPECT_GT (rig.indexOf (rig.view.getActionableIssueView()), 0);
    EXPECT_TRUE (rig.lowerOverlay.isVisible());
    EXPECT_FALSE (rig.upperOverlay.isVisible());

    // Everything covers the whole view, at the design size.
    for (auto* child : { contentPointer, &rig.lowerOverlay, &rig.upperOverlay })
        EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (0, 0, 746, 431));

    // A second content replaces the first; a child added on top meanwhile goes below the overlays
    // only through the content, the overlays stay on top in list order.
    juce::Component stray;
    // addAndMakeVisible puts stray above everything, including the overlays, before the second
    // setContent runs.
    rig.view.addAndMakeVisible (stray);
    auto replacement = std::make_unique<juce::Component>();
    auto* replacementPointer = replacement.get();
    rig.view.setContent (std::move (replacement));
    EXPECT_EQ (rig.view.getContent(), replacementPointer);
    EXPECT_EQ (rig.indexOf (*contentPointer), -1) << "the old content is still a child";
    EXPECT_EQ (rig.indexOf (*replacementPointer), 0);
    // setContent re-stacks the overlays after inserting the replacement, so they are back above
    // stray in list order.
    EXPECT_EQ (rig.indexOf (rig.upperOverlay), rig.view.getNumChildComponents() - 1);
    EXPECT_EQ (rig.indexOf (rig.lowerOverlay), rig.view.getNumChildComponents() - 2);
    // Detached before the end of the scope, because stray is destroyed before rig and its view.
    rig.view.removeChildComponent (&stray);
}

// The bounds are changed after the content is set, so the layout must run again and resize both
// the content and the overlays to 300 by 200.
TEST (MainView, LayoutGivesEveryChildTheWholeView)
{
    MainViewRig rig;
    rig.view.setContent (std::make_unique<juce::Component>());
    rig.view.setBounds (0, 0, 300, 200);
    EXPECT_EQ (rig.view.getContent()->getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
    EXPECT_EQ (rig.upperOverlay.getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
}

TEST (MainView, HideAllFloatingPanelsIsOneBusMessage)
{
    MainViewRig rig;
    juce::StringArray heard;
    ZRTMessageListener listener (&rig.services);
    // Records every message name, so a duplicate send would show up as a second entry and fail the
    // exact comparison.
    listener.mCallback = [&] (const ZRTMessage* m) { heard.add (m->name); };
    listener.listenToMessage ("HIDE_ALL_FLOATING_PANELS");

    rig.view.hideAllFloatingPanels();

    EXPECT_EQ (heard, juce::StringArray ({ "HIDE_ALL_FLOATING_PANELS" }));
    // hideAllFloatingPanels must leave the overlay list unchanged: the popup first, then the two
    // added overlays in order.
    EXPECT_EQ (rig.view.getOverlays(),
               (std::vector<juce::Component*> { &rig.view.getActionableIssueView(), &rig.lowerOverlay, &rig.upperOverlay }));
}

// The popup spans the whole view but stays hidden, so a hit at 300,200 falls through to the
// content.
TEST (MainView, WithAnEmptyQueueThePopupStaysHiddenAndTheContentGetsTheMouse)
{
    IssueViewRig rig;
    ZRTMainView view (&rig.services);
    view.setBounds (0, 0, 746, 431);
    view.setVisible (true);
    view.setContent (std::make_unique<juce::Component>());

    auto& popup = view.getActionableIssueView();
    EXPECT_FALSE (popup.isVisible());
    EXPECT_EQ (popup.getBounds(), juce::Rectangle<int> (0, 0, 746, 431));
    // No overlays are added here, so the list holds only the view's own popup.
    EXPECT_EQ (view.getOverlays(), (std::vector<juce::Component*> { &popup }));
    EXPECT_EQ (view.getComponentAt (300, 200), view.getContent());
}

TEST (MainView, AnUnskippableIssueQueuedBeforeTheEditorOpensShowsThePopupAboveTheContent)
{
    IssueViewRig rig;
    auto notice = std::make_shared<ZRTIssues::Notification> (&rig.services, "Update In Progress", "Quit your DAW", "");
    // The issue is queued before the view exists, so the view must pick it up when it is built or
    // given content.
    rig.issues.addActionableIssue (notice, false, false);

    ZRTMainView view (&rig.services);
    view.setBounds (0, 0, 746, 431);
    view.setVisible (true);
    auto content = std::make_unique<juce::Component>();
    auto* contentPointer = content.get();
    view.setContent (std::move (content));

    auto& popup = view.getActionableIssueView();
    EXPECT_TRUE (popup.isVisible());
    // The popup is raised above the content, to the last child index.
    EXPECT_EQ (view.getIndexOfChildComponent (&popup), view.getNumChildComponents() - 1);
    EXPECT_EQ (view.getIndexOfChildComponent (contentPointer), 0);
    ASSERT_NE (popup.getShownPanel(), nullptr);
    EXPECT_EQ (popup.getShownPanel()->getIssue(), notice);

    // The popup takes every click, on the card and around it.
    EXPECT_NE (view.getComponentAt (20, 20), contentPointer);
    // 373,215 is the centre of the 746 by 431 view; the hit may land on the popup itself or on one
    // of its children.
    EXPECT_TRUE (popup.isParentOf (view.getComponentAt (373, 215)) || view.getComponentAt (373, 215) == &popup);

    // On the first paint the card covers the middle of the view, above the content.
    const auto image = renderComponent (view);
    saveSnapshotIfRequested (image, "main-view-unskippable-issue");
    // Checks a point above the centre, within a tolerance of 8, against the card colour drawn over
    // the content.
    EXPECT_TRUE (pixelNear (image, 373, 50, ZRTInterfaceDefines::Colors::MONO_500, 8));
}
} // namespace pellix::test
