/*
 * Keeps one card per queued issue, plus a card with no issue as a fallback, and shows only the
 * card of the queue's active issue inside the floating overlay. The constructor builds the
 * fallback card, syncs with the queue through update and subscribes to queue-change, show and hide
 * messages. messageReceived sends each of these to update or setVisible. update adds and drops
 * cards, picks the one visible card, refreshes every navigator and then lays out, where
 * getPanelSize sizes each card and resized centres it.
 */
#include "editor/ZRTActionableIssueView.h"

#include "core/ZRTMessage.h"
#include "core/ZRTMessageNames.h"
#include "core/ZRTProcessorInterface.h"
#include "services/ZRTActionableIssueManagerInterface.h"

#include <algorithm>

namespace
{
ZRTActionableIssueManagerInterface* issueQueueOf (ZRTProcessorInterface* processorInterface)
{
    // A null processor interface gives a null queue, which every caller treats as an empty queue.
    return processorInterface != nullptr ? processorInterface->getActionableIssueManager() : nullptr;
}
} // namespace

//==============================================================================
ZRTActionableIssueView::ZRTActionableIssueView (ZRTProcessorInterface* processorInterface)
    : ZRTFloatingPanelBase (processorInterface)
{
    mFallbackPanel = std::make_unique<Panel> (processorInterface, nullptr);
    addChildComponent (*mFallbackPanel);

    // The cards are built before the setVisible below, so a view opened at construction already
    // holds the active issue's card.
    update();

    if (auto* issues = issueQueueOf (mProcessorInterface))
        if (issues->shouldShowOnEditorConstruction())
            setVisible (true);

    listenToMessage (ZRTMessageNames::ActionableIssueQueueChanged);
    listenToMessage (ZRTMessageNames::ShowActionableIssuePopup);
    listenToMessage (ZRTMessageNames::HideActionableIssuePopup);
}

ZRTActionableIssueView::~ZRTActionableIssueView()
{
    // Focus is released while the cards still exist, before they are destroyed below.
    giveAwayKeyboardFocus();
    mFallbackPanel.reset();
    mPanels.clear();
}

// Matches by pointer identity, so only the very issue object the queue holds finds its card; null
// finds none.
ZRTActionableIssueView::Panel* ZRTActionableIssueView::getPanelFor (const ZRTIssues::IssueBase* issue) const
{
    if (issue == nullptr)
        return nullptr;

    for (const auto& panel : mPanels)
        if (panel->getIssue().get() == issue)
            return panel.get();

    return nullptr;
}

ZRTActionableIssueView::Panel* ZRTActionableIssueView::getShownPanel() const
{
    // Issue cards are checked first; the fallback is returned only when no issue card is visible.
    for (const auto& panel : mPanels)
        if (panel->isVisible())
            return panel.get();

    return mFallbackPanel != nullptr && mFallbackPanel->isVisible() ? mFallbackPanel.get() : nullptr;
}

void ZRTActionableIssueView::update()
{
    auto* issues = issueQueueOf (mProcessorInterface);
    const auto queued = issues != nullptr ? issues->getAllIssues() : std::vector<std::shared_ptr<ZRTIssues::IssueBase>>();

    for (const auto& issue : queued)
    {
        // An issue that already has a card keeps that card, so its state survives repeated
        // updates.
        if (issue == nullptr || getPanelFor (issue.get()) != nullptr)
            continue;

        auto& panel = *mPanels.emplace_back (std::make_unique<Panel> (mProcessorInterface, issue));
        addChildComponent (panel);
    }

    // A card whose button is still running its action stays until a later update.
    const auto gone = [issues] (const std::unique_ptr<Panel>& panel)
    {
        // The fallback card has no issue and is never erased; with a null queue every idle issue
        // card goes.
        return panel->getIssue() != nullptr && ! panel->isBusy() && (issues == nullptr || ! issues->containsIssue (panel->getIssue()));
    };
    mPanels.erase (std::remove_if (mPanels.begin(), mPanels.end(), gone), mPanels.end());

    const auto active = issues != nullptr ? issues->getActiveIssue() : nullptr;
    auto* shown = getPanelFor (active.get());

    // A null active issue, or one without a card, selects the fallback card.
    if (shown == nullptr)
        shown = mFallbackPanel.get();

    // Only the card that changes is touched, so the one showing keeps its focus.
    for (const auto& panel : mPanels)
        panel->setVisible (panel.get() == shown);

    mFallbackPanel->setVisible (mFallbackPanel.get() == shown);

    for (const auto& panel : mPanels)
        panel->getNavigator().refresh();

    mFallbackPanel->getNavigator().refresh();

    _grabFocusIfVisible();

    // The fallback card stays selected, so a later show message opens on it.
    if (active == nullptr)
        setVisible (false);

    resized();
    repaint();
}

void ZRTActionableIssueView::_grabFocusIfVisible()
{
    auto* issues = issueQueueOf (mProcessorInterface);

    if (issues == nullptr)
        return;

    const auto active = issues->getActiveIssue();

    if (auto* panel = getPanelFor (active.get()); panel != nullptr && panel->isShowing())
        panel->grabKeyboardFocus();
}

juce::Rectangle<int> ZRTActionableIssueView::getPanelSize (const Panel& panel) const
{
    // Example: a view 432 tall gives 420 x 376, and one 433 tall gives 420 x 440; the fallback
    // card always gets 332 x 340.
    if (&panel != mFallbackPanel.get() && panel.hasChangelogLayout())
        return getHeight() < 433 ? juce::Rectangle<int> (420, 376) : juce::Rectangle<int> (420, 440);

    return { 332, 340 };
}

void ZRTActionableIssueView::visibilityChanged()
{
    ZRTFloatingPanelBase::visibilityChanged();
    _grabFocusIfVisible();
}

void ZRTActionableIssueView::paint (juce::Graphics& g)
{
    paintFloatingPanelBase (g, false, false);
}

void ZRTActionableIssueView::resized()
{
    ZRTFloatingPanelBase::resized();

    // Example: in an 800 x 600 view, a 332 x 340 card lands at x 234, y 130.
    const juce::Point<int> centre (getWidth() / 2, getHeight() / 2);

    for (const auto& panel : mPanels)
        panel->setBounds (getPanelSize (*panel).withCentre (centre));

    if (mFallbackPanel != nullptr)
        mFallbackPanel->setBounds (getPanelSize (*mFallbackPanel).withCentre (centre));
}

void ZRTActionableIssueView::messageReceived (const ZRTMessage* message)
{
    if (message == nullptr)
        return;

    const auto& name = message->name;

    if (name == HIDE_ALL_FLOATING_PANELS)
        setVisible (false);

    // update may hide the view on an empty queue; the setVisible after it reopens the view on the
    // fallback card.
    if (name == ZRTMessageNames::ShowActionableIssuePopup)
    {
        update();
        setVisible (true);
    }

    if (name == ZRTMessageNames::HideActionableIssuePopup)
        setVisible (false);

    if (name == ZRTMessageNames::ActionableIssueQueueChanged)
        update();
}
