/*
 * Creates the actionable-issue view as the first overlay and keeps a list of overlays. Each
 * overlay is sized to the whole view and re-stacked on top of the children in list order, keeping
 * its visibility. Floating panels are hidden together by a message posted on the bus.
 */
#include "editor/ZRTMainViewBase.h"

#include "core/ZRTMessageManagerInterface.h"
#include "core/ZRTProcessorInterface.h"
#include "services/ZRTActionableIssueManagerInterface.h"

ZRTMainViewBase::ZRTMainViewBase (ZRTProcessorInterface* processorInterface)
    : ZRTComponent (processorInterface)
{
    // The view decides by itself whether the queue asks to be shown now; an issue the user
    // cannot skip opens it in any case.
    mActionableIssueView = std::make_unique<ZRTActionableIssueView> (processorInterface);
    addChildComponent (*mActionableIssueView);

    // Without a processor interface or an issue manager this check is skipped and the view is left
    // to decide for itself.
    if (auto* issues = processorInterface != nullptr ? processorInterface->getActionableIssueManager() : nullptr)
        if (issues->hasAnyUnskippableIssues())
            mActionableIssueView->setVisible (true);

    addOverlay (*mActionableIssueView);
}

ZRTMainViewBase::~ZRTMainViewBase()
{
    // The list holds raw pointers, one of them to the actionable-issue view, so it is emptied
    // before that view is destroyed.
    mOverlays.clear();
    mActionableIssueView.reset();
}

void ZRTMainViewBase::hideAllFloatingPanels()
{
    if (mProcessorInterface != nullptr)
        if (auto* bus = mProcessorInterface->getMessageManagerInterface())
            bus->postMessage (ZRTFloatingPanelBase::HIDE_ALL_FLOATING_PANELS, {}, {}, {}, {});
}

void ZRTMainViewBase::addOverlay (juce::Component& overlay)
{
    // A repeated call with the same overlay adds no duplicate but still resizes and re-stacks it.
    if (std::find (mOverlays.begin(), mOverlays.end(), &overlay) == mOverlays.end())
        mOverlays.push_back (&overlay);

    overlay.setBounds (getLocalBounds());
    restackOverlays();
}

void ZRTMainViewBase::restackOverlays()
{
    for (auto* overlay : mOverlays)
    {
        const auto wasVisible = overlay->isVisible();
        // Removing and re-adding puts the overlay at the top of the children, so each later
        // overlay in the list ends above the earlier ones.
        removeChildComponent (overlay);
        addChildComponent (overlay);
        overlay->setVisible (wasVisible);
    }
}

void ZRTMainViewBase::resized()
{
    for (auto* overlay : mOverlays)
        overlay->setBounds (getLocalBounds());
}
