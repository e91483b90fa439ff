#pragma once

#include "editor/ZRTChangelogViewport.h"
#include "editor/ZRTFloatingPanelBase.h"
#include "services/ZRTIssueBase.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/ZRTSvg.h"

#include <memory>
#include <vector>

/** The editor's notification popup, the main view's overlay: it dims the editor and shows,
    centred, the card of the active issue of the actionable-issue queue, with the issue's icon
    and texts, its buttons, a close button and a navigator through the queue; update offers add
    their changelog. Opened on editor construction (when the queue asks for it) and by
    "SHOW_ACTIONABLE_ISSUE_POPUP" (an empty queue then shows the product's own card); hidden by
    "HIDE_ACTIONABLE_ISSUE_POPUP", "HIDE_ALL_FLOATING_PANELS", its close buttons and an empty
    queue.

    The view works on copies of the queue and shared issue pointers; a card whose button is still
    running its action is never deleted under it. Message thread only. */
class ZRTActionableIssueView : public ZRTFloatingPanelBase
{
public:
    /** One issue's card (or, without an issue, the product's own card). */
    class Panel : public ZRTComponent
    {
    public:
        static constexpr int ACTION_BUTTON_HEIGHT = 39;

        /** The queue position between two arrows (for example 2/3); empty with fewer than two
            issues. */
        class IssueNavigator : public ZRTComponent
        {
        public:
            explicit IssueNavigator (ZRTProcessorInterface* processorInterface);

            /** Shows the arrows exactly while the queue holds two issues or more. */
            void refresh();
            /** The text drawn: position + "/" + count, empty with fewer than two issues. */
            juce::String getPositionText() const;

            ZRTButton& getLeftArrow() noexcept { return mLeftArrow; }
            ZRTButton& getRightArrow() noexcept { return mRightArrow; }

            void paint (juce::Graphics& g) override;
            void resized() override;

        private:
            ZRTButton mLeftArrow;
            ZRTButton mRightArrow;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IssueNavigator)
        };

        Panel (ZRTProcessorInterface* processorInterface, std::shared_ptr<ZRTIssues::IssueBase> issue);
        ~Panel() override;

        const std::shared_ptr<ZRTIssues::IssueBase>& getIssue() const noexcept { return mIssue; }
        /** True while one of its buttons runs its action. */
        bool isBusy() const noexcept { return mBusy; }
        /** The issue has a changelog: the taller card with the compact layout. */
        bool hasChangelogLayout() const;

        const std::vector<std::unique_ptr<ZRTButton>>& getActionButtons() const noexcept { return mActionButtons; }
        ZRTButton& getCloseButton() noexcept { return mCloseButton; }
        IssueNavigator& getNavigator() noexcept { return mNavigator; }
        /** Null unless the issue offers a version with its notes. */
        ZRTChangelogViewport* getChangelog() const noexcept { return mChangelog.get(); }
        const juce::Path& getCardOutline() const noexcept { return mCardOutline; }

        /** The default title (product name and version) and status ("Downloading update..."
            while an installer downloads, else "You're up to date!") of the product's card. */
        juce::String getDefaultTitle() const;
        juce::String getDefaultStatus() const;

        /** INTERTEXT_BASE when the text's single-line width fits `limit`, else INTERTEXT_SM when
            that fits, else INTERTEXT_XSM. */
        static juce::Font chooseFittingFont (const juce::String& text, int limit);

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        /** Runs a button's action; a resolving press takes the issue off the queue. */
        void _runIssueAction (const std::function<bool()>& action);
        void _hidePopup();
        void _paintCompact (juce::Graphics& g);
        void _paintFull (juce::Graphics& g);

        juce::Path mCardOutline;
        ZRTSvg mIcon;
        std::vector<std::unique_ptr<ZRTButton>> mActionButtons;
        ZRTButton mCloseButton;
        IssueNavigator mNavigator;
        std::unique_ptr<ZRTChangelogViewport> mChangelog;
        std::shared_ptr<ZRTIssues::IssueBase> mIssue;
        bool mBusy = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
    };

    explicit ZRTActionableIssueView (ZRTProcessorInterface* processorInterface);
    ~ZRTActionableIssueView() override;

    /** Brings the cards in line with the queue and shows the active one (the product's card when
        the queue is empty, which also hides the view). Never shows the view. */
    void update();

    /** Gives the keyboard focus to the active issue's card when it is showing. */
    void _grabFocusIfVisible();

    const std::vector<std::unique_ptr<Panel>>& getPanels() const noexcept { return mPanels; }
    Panel& getFallbackPanel() noexcept { return *mFallbackPanel; }
    /** The card shown now (whether or not the view itself is visible), or null. */
    Panel* getShownPanel() const;
    /** The card of this issue, or null. */
    Panel* getPanelFor (const ZRTIssues::IssueBase* issue) const;

    /** The size of a card: 420 x 376 (420 x 440 in a view at least 433 tall) for an issue with a
        changelog, otherwise 332 x 340. */
    juce::Rectangle<int> getPanelSize (const Panel& panel) const;

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void messageReceived (const ZRTMessage* message) override;

private:
    std::vector<std::unique_ptr<Panel>> mPanels;
    std::unique_ptr<Panel> mFallbackPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTActionableIssueView)
};
