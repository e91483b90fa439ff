// The parameter binding: which notifications reach a widget's hooks, after rebinding, from other
// threads and after the widget is gone.
#include "ui/BindingTestRig.h"

#include "core/ZRTLogger.h"
#include "parameters/ZRTParameters.h"
#include "parameters/ZRTSessionInfo.h"
#include "support/MessagePump.h"
#include "ui/foundation/ZRTParameterControlBase.h"

#include <gtest/gtest.h>

#include <thread>

namespace pellix::test
{
namespace
{
/** What a widget's hooks were called with; outlives the widget. */
struct HookLog
{
    // One entry per hook invocation; normalised and mapped stay zero for every hook except
    // "value".
    struct Call
    {
        juce::String hook;
        float normalised = 0.0f;
        float mapped = 0.0f;
    };

    // Counts entries whose hook name matches exactly, so the tests can check one hook while
    // ignoring the others.
    int count (const juce::String& hook) const
    {
        return static_cast<int> (std::count_if (calls.begin(), calls.end(), [&] (const Call& c) { return c.hook == hook; }));
    }

    std::vector<Call> calls;
    // Starts true and is only ever combined with &&, so one call off the message thread leaves it
    // false for good.
    bool allOnMessageThread = true;
};

// A test widget whose every hook override only records its name and arguments into the shared
// HookLog.
class ParameterWidget final : public juce::Component,
                              public ZRTParameterControlBase
{
public:
    ParameterWidget (ZRTProcessorInterface* processorInterfaceToUse, HookLog& logToUse)
        : ZRTParameterControlBase (processorInterfaceToUse), log (logToUse) {}
    // Disconnects while the widget is still fully alive, so no notification can reach a hook once
    // the widget's members are being destroyed.
    ~ParameterWidget() override { disconnectFromParameter(); }

    void updateFromParameter (float normalised, float mapped) override { record ("value", normalised, mapped); }
    void connectedParameterChanged() override { record ("connected"); }
    void updateParameterMapping() override { record ("mapping"); }
    void updateDisplayedModulators() override { record ("modulators"); }
    void updateLockedParameterDisplay() override { record ("lock"); }

private:
    void record (const juce::String& hook, float normalised = 0.0f, float mapped = 0.0f)
    {
        // Checked on each call; this is false both when no MessageManager exists and when the hook
        // runs on another thread.
        log.allOnMessageThread = log.allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        log.calls.push_back ({ hook, normalised, mapped });
    }

    HookLog& log;
};

class ParameterBinding : public ::testing::Test
{
protected:
    BindingTestRig rig;
    HookLog log;
};
} // namespace

// Binding produces a "connected" call and then a "value" call with the current value; binding
// again to another parameter repeats that pair for the new one.
TEST_F (ParameterBinding, BindingShowsTheValueAtOnceAndRebindingFollowsOnlyTheNewParameter)
{
    auto& dryWet = rig.parameter (ZRTParameters::DryWet);
    auto& width = rig.parameter (ZRTParameters::Width);
    dryWet.setValue (0.25f);
    width.setValue (0.75f);

    ParameterWidget widget (&rig.services, log);
    widget.connectToParameter (ZRTParameters::DryWet);

    ASSERT_EQ (log.calls.size(), 2u);
    EXPECT_EQ (log.calls[0].hook, "connected");
    EXPECT_EQ (log.calls[1].hook, "value");
    EXPECT_FLOAT_EQ (log.calls[1].normalised, 0.25f);
    EXPECT_FLOAT_EQ (log.calls[1].mapped, dryWet.getMappedValue());

    // The rebinding adds a second connected/value pair, so calls[3] carries Width's 0.75.
    widget.connectToParameter (ZRTParameters::Width);
    EXPECT_EQ (widget.connectedParameter, &width);
    EXPECT_EQ (widget.parameterIndex, static_cast<int> (ZRTParameters::Width));
    ASSERT_EQ (log.calls.size(), 4u);
    EXPECT_FLOAT_EQ (log.calls[3].normalised, 0.75f);

    log.calls.clear();
    dryWet.setValue (0.5f);
    dryWet.sendLockStateChangedMessage();
    // The widget is bound to Width now, so this direct call with DryWet's identifier must be
    // ignored like the value and lock messages before it.
    widget.parameterChanged (ZRTParameters::StringID[ZRTParameters::DryWet]); // a stray call about the old one
    EXPECT_TRUE (log.calls.empty());

    width.setValue (0.125f);
    // The count is checked right after setValue without pumping messages, so a change made on the
    // message thread has to reach the hook during that call.
    ASSERT_EQ (log.calls.size(), 1u);
    EXPECT_EQ (log.calls[0].hook, "value");
    EXPECT_FLOAT_EQ (log.calls[0].normalised, 0.125f);
    EXPECT_TRUE (log.allOnMessageThread);
}

TEST_F (ParameterBinding, EachNotificationReachesItsHook)
{
    // Each case names the hook it expects, the parameter to bind and the action that should
    // trigger that hook.
    struct Case
    {
        const char* hook;
        int parameterIndex;
        std::function<void (BindingTestRig&, ZRTParameter&)> cause;
    };

    const std::vector<Case> cases {
        { "value", ZRTParameters::Feedback, [] (BindingTestRig&, ZRTParameter& p) { p.setValue (0.3f); } },
        { "mapping", ZRTParameters::ModRate, [] (BindingTestRig&, ZRTParameter& p) { p.setCurrentMappingSkipModel (1 - p.getActiveMappingIndex()); } },
        { "modulators", ZRTParameters::ModDepth, [] (BindingTestRig&, ZRTParameter& p) { p.sendModulatorConnectionChangedMessage (2); } },
        { "lock", ZRTParameters::Width, [] (BindingTestRig& r, ZRTParameter& p)
          {
              // The lock is stored in the session before the notification goes out; the session
              // lives in the rig, so the check after the loop still sees it.
              r.processor->getSessionInfo()->setParameterLocked (p.getIdentifier(), true);
              p.sendLockStateChangedMessage();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hook);
        HookLog caseLog;
        ParameterWidget widget (&rig.services, caseLog);
        auto& parameter = rig.parameter (c.parameterIndex);
        // The mapping case switches to 1 minus the active index, so it needs at least two
        // mappings; for example, active index 0 becomes 1. The other cases need at least one.
        ASSERT_GT (parameter.getNumMappings(), c.hook == juce::String ("mapping") ? 1 : 0);
        widget.connectToParameter (c.parameterIndex);
        // Drops the connected/value pair from binding, so only calls caused by the action are
        // counted.
        caseLog.calls.clear();

        c.cause (rig, parameter);

        // Exactly one call to the expected hook; calls to other hooks are not checked here.
        EXPECT_EQ (caseLog.count (c.hook), 1);
        EXPECT_TRUE (caseLog.allOnMessageThread);
    }

    EXPECT_TRUE (rig.processor->getSessionInfo()->isParameterLocked (rig.parameter (ZRTParameters::Width).getIdentifier()));
}

// Every index outside the parameter table: below zero, one past the last and far past it.
TEST_F (ParameterBinding, AnIndexWithoutAParameterIsLoggedAndLeavesTheWidgetUnbound)
{
    for (const int index : { -1, static_cast<int> (ZRTParameters::NumParameters), 99 })
    {
        SCOPED_TRACE (index);
        HookLog caseLog;
        ParameterWidget widget (&rig.services, caseLog);
        // Binding to a valid parameter first shows that a failed rebind also drops the earlier
        // binding.
        widget.connectToParameter (ZRTParameters::InputGain);
        caseLog.calls.clear();

        widget.connectToParameter (index);

        // Whatever index was asked for, the widget ends up fully unbound: not connected, no
        // parameter pointer and index -1.
        EXPECT_FALSE (widget.isConnected);
        EXPECT_EQ (widget.connectedParameter, nullptr);
        EXPECT_EQ (widget.parameterIndex, -1);
        EXPECT_TRUE (caseLog.calls.empty());

        // The parameter it was bound to before no longer reaches it.
        rig.parameter (ZRTParameters::InputGain).setValue (static_cast<float> (index + 2) / 128.0f);
        // The new value, (index + 2) / 128, differs in each iteration, and this direct call with
        // InputGain's identifier must also be ignored.
        widget.parameterChanged (ZRTParameters::StringID[ZRTParameters::InputGain]);
        EXPECT_TRUE (caseLog.calls.empty());

        // The whole log file is searched for a message that includes the rejected index.
        const auto logText = ZRTLogger::getLogFile().loadFileAsString();
        EXPECT_GE (logText.indexOf ("parameter index " + juce::String (index) + ", which has no parameter"), 0);
    }
}

// Sends each of the four notification kinds for every parameter identifier, plus an empty
// identifier, to a widget that was never bound.
TEST_F (ParameterBinding, AnUnboundWidgetIgnoresEveryNotification)
{
    ParameterWidget widget (&rig.services, log);

    for (const auto& identifier : ZRTParameters::StringID)
    {
        widget.parameterChanged (identifier);
        widget.parameterMappingChanged (identifier);
        widget.modulatorConnectionChanged (identifier, 0);
        widget.lockStateChanged (identifier);
    }

    widget.parameterChanged ({});
    EXPECT_TRUE (log.calls.empty());
}

TEST_F (ParameterBinding, DisconnectingLeavesTheParameterBeforeTheWidgetsMembersGo)
{
    auto widget = std::make_unique<ParameterWidget> (&rig.services, log);
    widget->connectToParameter (ZRTParameters::Width);
    // The destructor disconnects again when reset runs, so disconnecting twice is also exercised.
    widget->disconnectFromParameter();
    log.calls.clear();

    rig.parameter (ZRTParameters::Width).setValue (0.9f);
    rig.parameter (ZRTParameters::Width).sendModulatorConnectionChangedMessage (1);
    widget.reset();

    EXPECT_TRUE (log.calls.empty());
}

//==============================================================================
TEST (ParameterBindingThreads, AChangeFromAnotherThreadReachesTheWidgetOnTheMessageThread)
{
    BindingTestRig rig;
    HookLog log;
    ParameterWidget widget (&rig.services, log);
    widget.connectToParameter (ZRTParameters::Feedback);
    log.calls.clear();

    auto& feedback = rig.parameter (ZRTParameters::Feedback);
    // Sets 200 values i / 400 from another thread; the last one is exactly 0.5.
    std::thread host ([&feedback]
                      {
                          for (int i = 1; i <= 200; ++i)
                              feedback.setValue (static_cast<float> (i) / 400.0f);
                      });

    // Pumps messages on this thread until the last recorded value equals the final 0.5; delivered
    // reports whether that happened.
    const bool delivered = pumpMessagesUntil ([&]
                                              {
                                                  return ! log.calls.empty() && log.calls.back().normalised == 0.5f;
                                              });
    // Joined only after pumping, so deliveries are handled while the other thread may still be
    // setting values.
    host.join();

    ASSERT_TRUE (delivered);
    // Every recorded call is a "value" call, so no other hook fired as a side effect.
    EXPECT_EQ (log.count ("value"), static_cast<int> (log.calls.size()));
    EXPECT_FLOAT_EQ (log.calls.back().mapped, feedback.getMappedValue());
    EXPECT_TRUE (log.allOnMessageThread);
}

TEST (ParameterBindingThreads, NothingReachesADestroyedWidget)
{
    BindingTestRig rig;
    HookLog log;
    auto& width = rig.parameter (ZRTParameters::Width);
    auto& depth = rig.parameter (ZRTParameters::ModDepth);

    {
        ParameterWidget widget (&rig.services, log);
        ParameterWidget other (&rig.services, log);
        widget.connectToParameter (ZRTParameters::Width);
        other.connectToParameter (ZRTParameters::ModDepth);
        log.calls.clear();

        // Changes made on other threads are still on their way when the widgets go.
        std::thread host ([&]
                          {
                              width.setValue (0.6f);
                              width.sendLockStateChangedMessage();
                              depth.sendModulatorConnectionChangedMessage (3);
                          });
        // All three changes have been made before the widgets' scope ends, but their deliveries to
        // the message thread are still pending.
        host.join();
    }

    // Runs any pending deliveries now that both widgets are destroyed; none of them may reach the
    // shared log.
    pumpMessagesFor (200);
    EXPECT_TRUE (log.calls.empty());
}
} // namespace pellix::test
