#pragma once

#include "editor/ZRTActionableIssueView.h"
#include "editor/ZRTFloatingPanelBase.h"
#include "ui/foundation/ZRTComponent.h"

#include <memory>
#include <vector>

/** The editor's one child: laid out at the design size and scaled as a whole by the editor. It
    keeps a list of overlays (floating panels) that always stay above the content, bottom to top
    in list order; the first of them is its own notification popup (the actionable-issue view),
    open from the start while the issue queue holds an issue the user cannot skip. Message
    thread only. */
class ZRTMainViewBase : public ZRTComponent
{
public:
    explicit ZRTMainViewBase (ZRTProcessorInterface* processorInterface);
    ~ZRTMainViewBase() override;

    /** Tells every floating panel to hide (ZRTFloatingPanelBase::HIDE_ALL_FLOATING_PANELS on the bus). */
    void hideAllFloatingPanels();

    /** Appends an overlay (owned by the caller, which must keep it while this view lives), makes
        it a child above everything and re-stacks the overlays. Its visibility stays as it is. */
    void addOverlay (juce::Component& overlay);

    const std::vector<juce::Component*>& getOverlays() const noexcept { return mOverlays; }
    ZRTActionableIssueView& getActionableIssueView() noexcept { return *mActionableIssueView; }

    void resized() override;

protected:
    /** Moves every overlay, in list order, to the top of the children, keeping its visibility. */
    void restackOverlays();

private:
    std::unique_ptr<ZRTActionableIssueView> mActionableIssueView;
    // Bottom to top; the actionable-issue view first.
    std::vector<juce::Component*> mOverlays;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTMainViewBase)
};
