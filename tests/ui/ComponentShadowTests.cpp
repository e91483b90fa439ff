// The drop-shadow sibling: where it sits, what it follows, what it paints.
#include "support/GuiTestSupport.h"

#include "ui/foundation/ZRTComponentShadow.h"

namespace pellix::test
{
namespace
{
struct Fixture : ::testing::Test
{
    Fixture()
    {
        parent.setSize (300, 200);
        parent.setVisible (true);
        // owner gets its bounds before any parent holds it; shadow is built with nullptr and
        // attached in each test.
        owner.setBounds (100, 60, 80, 40);
    }

    int indexOf (juce::Component& child) const { return parent.getIndexOfChildComponent (&child); }

    /** The owner in the parent between two other children. */
    void addOwnerBetweenSiblings()
    {
        parent.addAndMakeVisible (first);
        parent.addAndMakeVisible (owner);
        parent.addAndMakeVisible (last);
    }

    juce::Component parent, owner, first, last;
    ZRTComponentShadow shadow { nullptr };
};

using ComponentShadow = Fixture;
} // namespace

TEST_F (ComponentShadow, JoinsTheOwnersParentDirectlyBehindItWithTheMargin)
{
    addOwnerBetweenSiblings();
    shadow.attachToComponent (&owner);

    EXPECT_EQ (shadow.getParentComponent(), &parent);
    // The shadow takes the index just below the owner, so it paints directly beneath it and above
    // first.
    EXPECT_EQ (indexOf (shadow) + 1, indexOf (owner));
    // The shadow is the owner's bounds grown by 20 px on every side: 100 − 20 = 80, 60 − 20 = 40,
    // 80 + 40 = 120, 40 + 40 = 80.
    EXPECT_EQ (shadow.getBounds(), juce::Rectangle<int> (80, 40, 120, 80));
    EXPECT_TRUE (shadow.isVisible());

    owner.setBounds (10, 20, 30, 10);
    // Resizing the owner moves the shadow with it: (10, 20, 30, 10) grown by 20 gives (−10, 0, 70,
    // 50).
    EXPECT_EQ (shadow.getBounds(), juce::Rectangle<int> (-10, 0, 70, 50));
}

TEST_F (ComponentShadow, StaysDirectlyBehindItsOwnerWhenTheOwnerIsReordered)
{
    addOwnerBetweenSiblings();
    shadow.attachToComponent (&owner);

    // A second shadow of the same owner (a style's, beside the widget's own) shares the place.
    ZRTComponentShadow second (nullptr);
    second.attachToComponent (&owner);

    // With two shadows sharing the slot either one may be nearer the owner, so a gap of one or two
    // indices both count.
    const auto behindOwner = [&] (ZRTComponentShadow& s) {
        const auto gap = indexOf (owner) - indexOf (s);
        return gap == 1 || gap == 2;
    };

    owner.toFront (false);
    EXPECT_EQ (indexOf (owner), parent.getNumChildComponents() - 1);
    EXPECT_TRUE (behindOwner (shadow));
    EXPECT_TRUE (behindOwner (second));

    owner.toBack();
    EXPECT_TRUE (behindOwner (shadow));
    EXPECT_TRUE (behindOwner (second));
    // The two shadows fill indices 0 and 1, under the owner at 2.
    EXPECT_EQ (indexOf (owner), 2); // both shadows went back with it

    first.toBack();
    // Sending another child to the back must not leave it between the owner and its shadows.
    EXPECT_EQ (indexOf (first), 0);
    EXPECT_TRUE (behindOwner (shadow));
    EXPECT_TRUE (behindOwner (second));
}

TEST_F (ComponentShadow, AnOwnerWithoutParentTakesItsShadowAlongWhenAdded)
{
    shadow.attachToComponent (&owner);
    // Attached to an owner without a parent, the shadow stays outside any hierarchy until the
    // owner is added.
    EXPECT_EQ (shadow.getParentComponent(), nullptr);

    juce::Component sibling;
    parent.addAndMakeVisible (sibling);
    parent.addAndMakeVisible (owner);
    EXPECT_EQ (shadow.getParentComponent(), &parent);
    EXPECT_EQ (indexOf (shadow) + 1, indexOf (owner));

    // Moving the owner to another parent moves the shadow; removing it takes the shadow out too.
    juce::Component otherParent;
    otherParent.addAndMakeVisible (owner);
    EXPECT_EQ (shadow.getParentComponent(), &otherParent);
    // Only sibling remains in the old parent: the shadow left together with the owner.
    EXPECT_EQ (parent.getNumChildComponents(), 1);

    otherParent.removeChildComponent (&owner);
    EXPECT_EQ (shadow.getParentComponent(), nullptr);
    // Removing the owner also removes the shadow, leaving otherParent empty.
    EXPECT_EQ (otherParent.getNumChildComponents(), 0);
}

TEST_F (ComponentShadow, FollowsVisibilityAndTakesNoMouse)
{
    parent.addAndMakeVisible (owner);
    shadow.attachToComponent (&owner);
    shadow.setShadowActive (true);

    owner.setVisible (false);
    // Visibility follows the owner's in both directions.
    EXPECT_FALSE (shadow.isVisible());
    owner.setVisible (true);
    EXPECT_TRUE (shadow.isVisible());

    bool allowsClicks = true, allowsClicksOnChildren = true;
    shadow.getInterceptsMouseClicks (allowsClicks, allowsClicksOnChildren);
    EXPECT_FALSE (allowsClicks);
    EXPECT_FALSE (allowsClicksOnChildren);
    // (90, 50) lies in the shadow's 20 px margin but outside the owner, and the hit test falls
    // through to the parent because the shadow takes no clicks.
    EXPECT_EQ (parent.getComponentAt (90, 50), &parent); // in the margin, outside the owner
    EXPECT_EQ (parent.getComponentAt (120, 70), &owner);
}

TEST_F (ComponentShadow, PaintsOnlyWhileActiveAndNotHiddenByADisabledAncestor)
{
    juce::Component panel;
    panel.setBounds (parent.getLocalBounds());
    parent.addAndMakeVisible (panel);
    panel.addAndMakeVisible (owner);
    shadow.attachToComponent (&owner);

    // A shadow starts inactive, so nothing is drawn.
    EXPECT_TRUE (isFullyTransparent (renderComponent (parent)));

    shadow.setShadowActive (true, true);
    const auto active = renderComponent (parent);
    saveSnapshotIfRequested (active, "component-shadow-preset-10");
    EXPECT_GT (active.getPixelAt (140, 80).getAlpha(), 0);      // under the owner
    // y = 103 is 3 px below the owner's bottom edge at 60 + 40, where preset 10 still has alpha.
    EXPECT_GT (active.getPixelAt (140, 60 + 40 + 3).getAlpha(), 0); // below it (preset 10)

    // With the second argument true, a disabled ancestor hides the shadow, and enabling it again
    // brings the shadow back.
    panel.setEnabled (false);
    EXPECT_TRUE (isFullyTransparent (renderComponent (parent)));
    panel.setEnabled (true);
    EXPECT_FALSE (isFullyTransparent (renderComponent (parent)));

    // With the second argument false, the shadow keeps painting under the disabled panel.
    shadow.setShadowActive (true, false);
    panel.setEnabled (false);
    EXPECT_FALSE (isFullyTransparent (renderComponent (parent)));

    shadow.setShadowActive (false, false);
    EXPECT_TRUE (isFullyTransparent (renderComponent (parent)));
}

TEST_F (ComponentShadow, OwnerResizeRendersAgainInsteadOfStretching)
{
    parent.addAndMakeVisible (owner);
    shadow.attachToComponent (&owner);
    shadow.setShadowActive (true);
    shadow.setShadowMode (31);

    renderComponent (parent);
    // One render fills the cache at the owner's size plus the 20 px margin on both sides: 80 + 40
    // by 40 + 40.
    ASSERT_TRUE (shadow.getShadows().isRendered);
    EXPECT_EQ (shadow.getShadows().cachedImage.getBounds(), juce::Rectangle<int> (0, 0, 120, 80));

    // Moving alone keeps the cache.
    owner.setTopLeftPosition (110, 70);
    // A move alone leaves the cached image valid.
    EXPECT_TRUE (shadow.getShadows().isRendered);

    owner.setSize (160, 40);
    const auto image = renderComponent (parent);
    // After resizing to 160 × 40 the cache is rebuilt at 200 × 80 rather than the old 120 × 80
    // image being scaled.
    EXPECT_EQ (shadow.getShadows().cachedImage.getBounds(), juce::Rectangle<int> (0, 0, 200, 80));
    // Preset 31 under the owner's new right end is at its full strength, not a stretched edge.
    EXPECT_TRUE (pixelNear (image, 110 + 150, 90, juce::Colour (0xA1000000), 1));
    EXPECT_EQ (image.getPixelAt (110 + 160 + 5, 90).getAlpha(), 0);
}

TEST_F (ComponentShadow, CustomPathReplacesTheBoundsAndKeepsTheCacheWhileUnchanged)
{
    parent.addAndMakeVisible (owner);
    shadow.attachToComponent (&owner);
    shadow.setShadowActive (true);
    shadow.setShadowMode (31);

    juce::Path leftHalf;
    leftHalf.addRectangle (0.0f, 0.0f, 40.0f, 40.0f);
    shadow.setCustomPath (leftHalf);
    const auto image = renderComponent (parent);
    // The 40 × 40 path covers x 100 to 140, so x = 120 is shadowed, while x = 160, still inside
    // the owner but 20 px past the path, is not.
    EXPECT_TRUE (pixelNear (image, 120, 80, juce::Colour (0xA1000000), 1));
    EXPECT_EQ (image.getPixelAt (160, 80).getAlpha(), 0);

    shadow.setCustomPath (leftHalf);
    // Setting an identical path keeps the rendered cache; a different path clears it.
    EXPECT_TRUE (shadow.getShadows().isRendered);

    juce::Path rounded;
    rounded.addRoundedRectangle (0.0f, 0.0f, 80.0f, 40.0f, 6.0f);
    shadow.setCustomPath (rounded);
    EXPECT_FALSE (shadow.getShadows().isRendered);
}

TEST_F (ComponentShadow, AnOverrideRendererIsUsedInsteadOfTheOwnOne)
{
    ZRTNewShadows shared;
    // With shadowsOverride set, rendering goes to shared: it takes the default mode 10, is
    // rendered, and its pathOffset equals the 20 px margin.
    shadow.shadowsOverride = &shared;
    parent.addAndMakeVisible (owner);
    shadow.attachToComponent (&owner);
    shadow.setShadowActive (true);

    renderComponent (parent);
    EXPECT_EQ (shared.mode, 10);
    EXPECT_TRUE (shared.isRendered);
    EXPECT_EQ (shared.pathOffset, juce::Point<int> (20, 20));
}

TEST_F (ComponentShadow, LeavesItsParentWhenDestroyedOrWhenItsOwnerIs)
{
    parent.addAndMakeVisible (owner);
    {
        ZRTComponentShadow second (nullptr);
        second.attachToComponent (&owner);
        EXPECT_EQ (second.getParentComponent(), &parent);
    }
    // Only owner remains: the destroyed shadow took itself out of parent.
    EXPECT_EQ (parent.getNumChildComponents(), 1);

    auto doomed = std::make_unique<juce::Component>();
    parent.addAndMakeVisible (*doomed);
    shadow.attachToComponent (doomed.get());
    doomed.reset();
    // Destroying the owner detaches the shadow and removes it from the parent, so the paint that
    // follows has no owner to read.
    EXPECT_EQ (shadow.getOwner(), nullptr);
    EXPECT_EQ (shadow.getParentComponent(), nullptr);
    renderComponent (shadow); // no owner: paints nothing, touches nothing

    // Attaching to a second owner lets go of the first.
    shadow.attachToComponent (&owner);
    juce::Component secondOwner;
    shadow.attachToComponent (&secondOwner);
    EXPECT_EQ (shadow.getParentComponent(), nullptr);
    owner.setBounds (0, 0, 5, 5);
    // secondOwner has no parent and empty bounds, so the shadow leaves parent and takes those
    // empty bounds grown by 20; resizing the first owner no longer moves it.
    EXPECT_EQ (shadow.getBounds(), juce::Rectangle<int> (-20, -20, 40, 40));
}
} // namespace pellix::test
