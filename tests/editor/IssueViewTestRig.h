/*
 * Supplies a scripted issue and a rig that runs the notification view over real core services and
 * a real issue manager. ScriptedIssue returns whatever message, buttons and flags it holds.
 * IssueViewRig queues those issues through the manager, builds the view when asked, and hands
 * tests the shown card and its buttons. The constructor registers the manager with the services
 * before any view can exist, and the destructor drops the view first.
 */
#pragma once

// The notification popup over the real issue queue, with issues whose texts, buttons and flags a
// test writes.

#include "editor/ZRTActionableIssueView.h"
#include "services/ZRTActionableIssueManager.h"
#include "services/ZRTIssueBase.h"
#include "support/CoreServicesHarness.h"
#include "support/TestSupportFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pellix::test
{
class ScriptedIssue : public ZRTIssues::IssueBase
{
public:
    ScriptedIssue (ZRTProcessorInterface* processorInterface, juce::String message,
                   std::vector<ButtonDescription> buttons = {}, bool unskippable = false)
        : IssueBase (processorInterface), mMessage (std::move (message)), mButtons (std::move (buttons)),
          mUnskippable (unskippable)
    {
    }

    // Returns a copy of the stored buttons on each call. mShowOnConstruction has no constructor
    // parameter, so a test that needs it sets the public field directly.
    std::vector<ButtonDescription> getButtonDescriptions() override { return mButtons; }
    juce::String getMessageToUser() override { return mMessage; }
    bool isUnskippable() override { return mUnskippable; }
    bool shouldShowOnEditorConstruction() override { return mShowOnConstruction; }

    juce::String mMessage;
    std::vector<ButtonDescription> mButtons;
    bool mUnskippable = false;
    bool mShowOnConstruction = false;
};

/** Real core services and the real issue queue; the view is built on demand, at the main view's
    design size. */
struct IssueViewRig
{
    TemporarySupportFolder support;
    CoreServicesHarness services;
    // Declared after services, so it is constructed from an already built harness.
    ZRTActionableIssueManager issues { &services };
    std::unique_ptr<ZRTActionableIssueView> view;

    // Registering the manager here means every view built later finds this queue through the
    // services.
    IssueViewRig() { services.setActionableIssueManager (&issues); }
    ~IssueViewRig() { view.reset(); }

    // Each call replaces any earlier view. The width is fixed at 746, and the height defaults to
    // 431 unless a test passes another.
    ZRTActionableIssueView& buildView (int height = 431)
    {
        view = std::make_unique<ZRTActionableIssueView> (&services);
        view->setBounds (0, 0, 746, height);
        return *view;
    }

    std::shared_ptr<ScriptedIssue> queue (const juce::String& message, std::vector<ZRTIssues::IssueBase::ButtonDescription> buttons = {},
                                          bool unskippable = false, bool showPopup = false)
    {
        auto issue = std::make_shared<ScriptedIssue> (&services, message, std::move (buttons), unskippable);
        // showPopup is passed through as given, while the third argument is always true from this
        // rig.
        issues.addActionableIssue (issue, showPopup, true);
        return issue;
    }

    // Posts a message carrying only a name, with every other argument left empty.
    void post (const juce::String& name) { services.getMessageManagerInterface()->postMessage (name, {}, {}, {}, {}); }

    ZRTActionableIssueView::Panel& shown()
    {
        // When no card is shown, a non-fatal failure is recorded and the fallback panel is
        // returned, so callers still get a usable reference.
        auto* panel = view->getShownPanel();
        EXPECT_NE (panel, nullptr) << "no card shown";
        return panel != nullptr ? *panel : view->getFallbackPanel();
    }

    /** The shown card's action button with this text, or null. */
    ZRTButton* actionButton (const juce::String& text)
    {
        for (const auto& button : shown().getActionButtons())
            if (button->getButtonText() == text)
                return button.get();

        // Only reached when no button text matches exactly. The test is marked failed but keeps
        // running, so callers must check for null before using the result.
        ADD_FAILURE() << "no button \"" << text << "\" on the shown card";
        return nullptr;
    }
};
} // namespace pellix::test
