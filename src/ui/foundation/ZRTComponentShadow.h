#pragma once

#include "core/ZRTProcessorAccess.h"
#include "ui/foundation/ZRTNewShadows.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The drop shadow of one component: a sibling directly behind its owner that follows the
    owner's bounds, parent, visibility and enablement and paints the owner's outline with a
    shadow preset. It never takes the mouse and paints nothing until it is made active.

    Message thread only. The owner normally outlives it (the widget base destroys its shadow in
    its own destructor); a shadow whose owner goes first lets go of it and of its parent. The
    shadow also watches the common parent, so that it stays behind its owner when the owner is
    brought to the front or sent to the back. */
class ZRTComponentShadow : public juce::Component,
                           public juce::ComponentListener,
                           public ZRTProcessorAccess
{
public:
    explicit ZRTComponentShadow (ZRTProcessorInterface* processorInterface);
    ~ZRTComponentShadow() override;

    /** Makes `component` the owner (nothing happens when it already is): bounds, parent, z-order
        and visibility follow it at once. A previous owner is let go first; null detaches. */
    void attachToComponent (juce::Component* component);
    juce::Component* getOwner() const noexcept { return owner; }

    /** Switches painting on or off; with `shouldHideWhenDisabled` nothing is painted while the
        owner or any of its ancestors is disabled. Repaints when either value changes. */
    void setShadowActive (bool active, bool shouldHideWhenDisabled = false);
    bool isShadowActive() const noexcept { return isActive; }
    bool isHiddenWhenDisabled() const noexcept { return hideWhenDisabled; }

    /** The preset cast from the next paint on (repaints when it changes). */
    void setShadowMode (ZRTNewShadowsMode mode);
    ZRTNewShadowsMode getShadowMode() const noexcept { return shadowMode; }

    /** Casts the shadow from `path` (in the owner's coordinates) instead of the owner's bounds.
        A path equal to the stored one keeps the cached image; a different one drops it. Does not
        repaint. */
    void setCustomPath (const juce::Path& path);

    /** The renderer the next paint uses: `shadowsOverride` when set, otherwise the own one. */
    ZRTNewShadows& getShadows() noexcept { return shadowsOverride != nullptr ? *shadowsOverride : *ownShadows; }

    /** How far the shadow extends beyond the owner on every side. */
    int margin = 20;
    /** When set, this renderer (not owned) is used instead of the own one. */
    ZRTNewShadows* shadowsOverride = nullptr;

    void paint (juce::Graphics& g) override;

    // juce::ComponentListener, about the owner
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentParentHierarchyChanged (juce::Component& component) override;
    void componentVisibilityChanged (juce::Component& component) override;
    void componentEnablementChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;
    /** About the parent: a reordering of the owner (`toFront`, `toBack`) puts the shadow back
        behind it. */
    void componentChildrenChanged (juce::Component& component) override;

private:
    void detachFromOwner();
    void leaveParent();
    void watchParent (juce::Component* parent);
    bool isDirectlyBehindOwner() const;

    juce::Component* owner = nullptr;
    juce::Component* watchedParent = nullptr;
    std::unique_ptr<ZRTNewShadows> ownShadows = std::make_unique<ZRTNewShadows>();
    juce::Path customPath;
    bool useCustomPath = false;
    bool isActive = false;
    bool hideWhenDisabled = false;
    ZRTNewShadowsMode shadowMode = 10;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTComponentShadow)
};
