// The main view: one content component below an ordered list of overlays that keep their
// visibility whenever they are re-stacked.
#include "core/ZRTMessageListener.h"
#include "core/ZRTMessageManagerInterface.h"
#include "editor/ZRTMainView.h"
#include "support/CoreServicesHarness.h"

#include <gtest/gtest.h>

namespace pellix::test
{
namespace
{
struct MainViewRig
{
    CoreServicesHarness services;
    ZRTMainView view { &services };
    juce::Component lowerOverlay, upperOverlay;

    MainViewRig()
    {
        view.setBounds (0, 0, 746, 431);
        lowerOverlay.setVisible (true);
        upperOverlay.setVisible (false);
        view.addOverlay (lowerOverlay);
        view.addOverlay (upperOverlay);
    }

    int indexOf (juce::Component& child) { return view.getIndexOfChildComponent (&child); }
};
} // namespace

TEST (MainView, ContentAttachedLaterStaysBelowTheOverlaysWhoseVisibilityIsKept)
{
    MainViewRig rig;
    auto content = std::make_unique<juce::Component>();
    auto* contentPointer = content.get();
    content->setVisible (false);

    rig.view.setContent (std::move (content));

    EXPECT_EQ (rig.indexOf (*contentPointer), 0);
    EXPECT_TRUE (contentPointer->isVisible());
    EXPECT_EQ (rig.indexOf (rig.lowerOverlay), 1);
    EXPECT_EQ (rig.indexOf (rig.upperOverlay), 2);
    EXPECT_TRUE (rig.lowerOverlay.isVisible());
    EXPECT_FALSE (rig.upperOverlay.isVisible());

    // Everything covers the whole view, at the design size.
    for (auto* child : { contentPointer, &rig.lowerOverlay, &rig.upperOverlay })
        EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (0, 0, 746, 431));

    // A second content replaces the first; a child added on top meanwhile goes below the overlays
    // only through the content, the overlays stay on top in list order.
    juce::Component stray;
    rig.view.addAndMakeVisible (stray);
    auto replacement = std::make_unique<juce::Component>();
    auto* replacementPointer = replacement.get();
    rig.view.setContent (std::move (replacement));
    EXPECT_EQ (rig.view.getContent(), replacementPointer);
    EXPECT_EQ (rig.indexOf (*contentPointer), -1) << "the old content is still a child";
    EXPECT_EQ (rig.indexOf (*replacementPointer), 0);
    EXPECT_EQ (rig.indexOf (rig.upperOverlay), rig.view.getNumChildComponents() - 1);
    EXPECT_EQ (rig.indexOf (rig.lowerOverlay), rig.view.getNumChildComponents() - 2);
    rig.view.removeChildComponent (&stray);
}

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
    listener.mCallback = [&] (const ZRTMessage* m) { heard.add (m->name); };
    listener.listenToMessage ("HIDE_ALL_FLOATING_PANELS");

    rig.view.hideAllFloatingPanels();

    EXPECT_EQ (heard, juce::StringArray ({ "HIDE_ALL_FLOATING_PANELS" }));
    EXPECT_EQ (rig.view.getOverlays().size(), 2u);
}
} // namespace pellix::test
