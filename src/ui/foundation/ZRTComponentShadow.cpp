/*
 * Keeps a shadow component glued to one owner. Attaching registers it as the owner's listener and
 * replays the move, parent and visibility events. The shadow then takes the owner's bounds grown
 * by `margin`, joins the owner's parent directly behind it, and copies the owner's visibility. It
 * also listens to that parent, so that a reordering of the children puts it back behind the owner,
 * and so that the parent's deletion drops that listener. Painting casts the chosen preset from the
 * owner's rectangle or from a custom path, offset by `margin` into the shadow's own bounds.
 */
#include "ui/foundation/ZRTComponentShadow.h"

ZRTComponentShadow::ZRTComponentShadow (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface)
{
    // Neither the shadow nor any child of it takes clicks, so presses around the owner reach
    // whatever lies below.
    setInterceptsMouseClicks (false, false);
}

ZRTComponentShadow::~ZRTComponentShadow()
{
    detachFromOwner();
    leaveParent();
}

void ZRTComponentShadow::attachToComponent (juce::Component* component)
{
    if (component == owner)
        return;

    // The old owner's listener goes before a new one is added. A null owner also takes the shadow
    // out of its parent, since nothing would keep its bounds or z-order right any more.
    detachFromOwner();
    if (component == nullptr)
    {
        leaveParent();
        return;
    }

    owner = component;
    owner->addComponentListener (this); // the listener list never holds it twice

    // The three handlers are called by hand, so the shadow matches the owner at once instead of
    // waiting for the owner's next change.
    componentMovedOrResized (*owner, false, false);
    componentParentHierarchyChanged (*owner);
    componentVisibilityChanged (*owner);
}

void ZRTComponentShadow::setShadowActive (bool active, bool shouldHideWhenDisabled)
{
    if (active == isActive && shouldHideWhenDisabled == hideWhenDisabled)
        return;

    isActive = active;
    hideWhenDisabled = shouldHideWhenDisabled;
    repaint();
}

void ZRTComponentShadow::setShadowMode (ZRTNewShadowsMode mode)
{
    if (mode == shadowMode)
        return;

    shadowMode = mode;
    repaint();
}

void ZRTComponentShadow::setCustomPath (const juce::Path& path)
{
    useCustomPath = true;
    if (path == customPath)
        return;

    customPath = path;
    // Dropping the cache makes the next paint render the new path; nothing here triggers that
    // paint.
    ownShadows->isRendered = false;
}

void ZRTComponentShadow::paint (juce::Graphics& g)
{
    if (owner == nullptr || ! isActive)
        return;

    // isEnabled is false when the owner or any of its ancestors is disabled.
    if (hideWhenDisabled && ! owner->isEnabled())
        return;

    juce::Graphics::ScopedSaveState state (g);
    auto& renderer = getShadows();

    if (owner->isTransformed())
        g.addTransform (owner->getTransform());

    renderer.setShadowMode (shadowMode);
    // The path is in owner coordinates, and the shadow's origin sits `margin` pixels up and left
    // of the owner. With margin 20, the owner's top-left corner lands at (20, 20).
    renderer.pathOffset = { margin, margin };

    auto path = useCustomPath ? customPath : juce::Path();
    if (! useCustomPath)
        path.addRectangle (0.0f, 0.0f, (float) owner->getWidth(), (float) owner->getHeight());

    renderer.renderForPath (g, getLocalBounds(), std::move (path));
}

void ZRTComponentShadow::componentMovedOrResized (juce::Component& component, bool, bool)
{
    if (&component != owner)
        return;

    const auto ownerBounds = owner->getBounds();
    // Example: an owner at (100, 50) sized 80x30 with margin 20 gives (80, 30, 120, 70); `jmax`
    // stops a negative size.
    const juce::Rectangle<int> newBounds (ownerBounds.getX() - margin, ownerBounds.getY() - margin,
                                          juce::jmax (0, ownerBounds.getWidth() + 2 * margin),
                                          juce::jmax (0, ownerBounds.getHeight() + 2 * margin));

    // A cache of another size would be drawn stretched: render again at the new size.
    if (newBounds.getWidth() != getWidth() || newBounds.getHeight() != getHeight())
    {
        ownShadows->isRendered = false;
        if (shadowsOverride != nullptr)
            shadowsOverride->isRendered = false;
    }

    setBounds (newBounds);
}

void ZRTComponentShadow::componentParentHierarchyChanged (juce::Component& component)
{
    if (&component != owner)
        return;

    if (auto* parent = owner->getParentComponent())
    {
        // `toBehind` follows so that the shadow sits just below the owner in z-order; watching the
        // parent keeps it there later.
        parent->addChildComponent (this);
        toBehind (owner);
        watchParent (parent);
    }
    else
    {
        // The owner left its parent: a shadow left behind there would still be drawn.
        leaveParent();
    }
}

void ZRTComponentShadow::componentVisibilityChanged (juce::Component& component)
{
    if (&component == owner)
        setVisible (owner->isVisible());
}

void ZRTComponentShadow::componentEnablementChanged (juce::Component& component)
{
    if (&component == owner)
        repaint();
}

void ZRTComponentShadow::componentBeingDeleted (juce::Component& component)
{
    if (&component == watchedParent)
    {
        // Its children are removed next; the owner's hierarchy change takes the shadow out.
        watchParent (nullptr);
        return;
    }
    if (&component != owner)
        return;

    // The owner is going, so both listener registrations and the parent link are dropped, and no
    // pointer to it is used afterwards.
    detachFromOwner();
    leaveParent();
}

void ZRTComponentShadow::componentChildrenChanged (juce::Component& component)
{
    // The check `isDirectlyBehindOwner` stops `toBehind` when the order is already right. Without
    // it, the reordering would report a child change, and that call would come straight back here.
    if (&component == watchedParent && owner != nullptr && owner->getParentComponent() == watchedParent
        && getParentComponent() == watchedParent && ! isDirectlyBehindOwner())
        toBehind (owner);
}

bool ZRTComponentShadow::isDirectlyBehindOwner() const
{
    // Several shadows of one owner (the widget's own and a style's) share the place behind it.
    const auto ownIndex = watchedParent->getIndexOfChildComponent (this);
    const auto ownerIndex = watchedParent->getIndexOfChildComponent (owner);
    // A negative ownIndex means the shadow is not in this parent; ownerIndex < ownIndex means it
    // lies in front of the owner. For example, a shadow at 2 and an owner at 5 pass only if
    // children 3 and 4 are shadows of the same owner.
    if (ownIndex < 0 || ownerIndex < ownIndex)
        return false;

    for (auto index = ownIndex + 1; index < ownerIndex; ++index)
    {
        const auto* between = dynamic_cast<const ZRTComponentShadow*> (watchedParent->getChildComponent (index));
        if (between == nullptr || between->owner != owner)
            return false;
    }
    return true;
}

void ZRTComponentShadow::detachFromOwner()
{
    if (owner != nullptr)
        owner->removeComponentListener (this);
    owner = nullptr;
}

void ZRTComponentShadow::leaveParent()
{
    // The parent listener goes first, so the removal below reaches no handler about the parent
    // being left.
    watchParent (nullptr);
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void ZRTComponentShadow::watchParent (juce::Component* parent)
{
    // Repeated hierarchy changes into the same parent never register the listener twice.
    if (parent == watchedParent)
        return;

    if (watchedParent != nullptr)
        watchedParent->removeComponentListener (this);
    watchedParent = parent;
    if (watchedParent != nullptr)
        watchedParent->addComponentListener (this);
}
