// The three selection states of the modulation controls: which changes notify whom, in which
// order, and what is stored; the highlight listener's own registration through the processor.

#include "core/ZRTMessageListener.h"
#include "parameters/ZRTModulationHighlightState.h"
#include "parameters/ZRTModulationManager.h"
#include "parameters/ZRTModulationMatrixState.h"
#include "parameters/ZRTModulationPanelState.h"
#include "parameters/ZRTParameters.h"
#include "shell/PellixAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Counts notifications. With the default null processor it is attached by hand through
// addListener; given a processor, the second test expects it to register itself.
struct HighlightRecorder final : ZRTModulationHighlightState::Listener
{
    explicit HighlightRecorder (ZRTProcessorInterface* processorInterface = nullptr)
        : ZRTModulationHighlightState::Listener (processorInterface) {}

    void modulatorsHighlightStateChanged() override { ++notifications; }
    int notifications = 0;
};

// Records callbacks as strings in arrival order, so tests compare exact sequences, including a
// clear before a select.
struct MatrixRecorder final : ZRTModulationMatrixState::Listener
{
    void selectedModulatorChanged() override { events.push_back ("modulator"); }
    void selectedParameterChanged() override { events.push_back ("parameter"); }
    std::vector<std::string> events;
};

// One scripted action and the full state expected after it; notifications is cumulative, so a
// missing or extra call fails every later step too.
struct HighlightStep
{
    const char* what;
    std::function<void (ZRTModulationHighlightState&)> action;
    int notifications; // after this step, counted from the start
    int highlighted;
    int secondary;
    int selected;
};
} // namespace

TEST (ModulationHighlightState, NotificationSequence)
{
    // A standalone state with no processor, so the listener is added by hand.
    ZRTModulationHighlightState state (nullptr);
    HighlightRecorder recorder;
    state.addListener (&recorder);

    EXPECT_EQ (state.getHighlightedModulator(), -1);
    EXPECT_EQ (state.getSecondaryHighlight(), -1);
    EXPECT_EQ (state.getSelectedModulator(), -1);
    // With nothing selected, the fallback is the default modulator.
    EXPECT_EQ (state.getSelectedModulatorOrDefault(), state.getDefaultModulator());

    // Selecting sets both selection and highlight and notifies; selecting 3 again while it is
    // highlighted is silent; unhighlightModulator(42) clears the highlight though 42 was not
    // highlighted; reselecting 3 then notifies because the highlight changes; sanitizing with 7
    // notifies yet changes nothing; sanitizing 3 clears the highlight only; reset notifies with no
    // visible change; selecting -1 clears the selection.
    const HighlightStep steps[] {
        { "select 3", [] (auto& s) { s.setSelectedModulator (3); }, 1, 3, -1, 3 },
        { "select 3 again", [] (auto& s) { s.setSelectedModulator (3); }, 1, 3, -1, 3 },
        { "unhighlight", [] (auto& s) { s.unhighlightModulator (42); }, 2, -1, -1, 3 },
        { "select 3 after unhighlight", [] (auto& s) { s.setSelectedModulator (3); }, 3, 3, -1, 3 },
        { "sanitize another", [] (auto& s) { s.sanitizeModulationHighlightState (7); }, 4, 3, -1, 3 },
        { "sanitize 3", [] (auto& s) { s.sanitizeModulationHighlightState (3); }, 5, -1, -1, 3 },
        { "reset to default", [] (auto& s) { s.resetToDefaultHighlight(); }, 6, -1, -1, 3 },
        { "select -1", [] (auto& s) { s.setSelectedModulator (-1); }, 7, -1, -1, -1 },
    };

    // The state is checked after every step, so the failing step is named by its label.
    for (const auto& step : steps)
    {
        step.action (state);
        EXPECT_EQ (recorder.notifications, step.notifications) << step.what;
        EXPECT_EQ (state.getHighlightedModulator(), step.highlighted) << step.what;
        EXPECT_EQ (state.getSecondaryHighlight(), step.secondary) << step.what;
        EXPECT_EQ (state.getSelectedModulator(), step.selected) << step.what;
    }

    // After selecting -1 the fallback is the default modulator again.
    EXPECT_EQ (state.getSelectedModulatorOrDefault(), state.getDefaultModulator());
    state.removeListener (&recorder);
}

TEST (ModulationHighlightState, ListenersRegisterThemselvesThroughTheProcessor)
{
    PellixAudioProcessor processor;
    auto& state = *processor.getModulationManager()->getHighlightState();

    {
        // Constructed with the processor, the recorder reaches the highlight state without an
        // addListener call.
        HighlightRecorder recorder (&processor);
        state.setSelectedModulator (1);
        EXPECT_EQ (recorder.notifications, 1);
    }

    // The listener removed itself: this must not reach the destroyed recorder.
    state.setSelectedModulator (2);

    // Without a modulation manager a listener simply stays unregistered.
    HighlightRecorder unattached (nullptr);
    // With no processor there is nothing to register with; construction and destruction touch no
    // state.
    EXPECT_EQ (unattached.notifications, 0);
}

//==============================================================================
TEST (ModulationMatrixState, SelectingOneClearsTheOtherInOrder)
{
    ZRTModulationMatrixState state (nullptr);
    MatrixRecorder recorder;
    state.addListener (&recorder);

    juce::Path outline;
    outline.addEllipse (0.0f, 0.0f, 10.0f, 10.0f);
    // Selecting a modulator stores its bounds and outline and notifies once.
    state.setSelectedModulator (2, { 1.0f, 2.0f, 30.0f, 40.0f }, outline);
    EXPECT_EQ (recorder.events, std::vector<std::string> { "modulator" });
    EXPECT_EQ (state.getSelectedModulator(), 2);
    EXPECT_EQ (state.getSelectionBounds(), juce::Rectangle<float> (1.0f, 2.0f, 30.0f, 40.0f));
    EXPECT_FALSE (state.getModulatorOutline().isEmpty());

    recorder.events.clear();
    const juce::Rectangle<float> bounds { 10.0f, 20.0f, 100.0f, 50.0f };
    const juce::Rectangle<float> second { 40.0f, 0.0f, 20.0f, 5.0f };
    // Selecting a parameter first clears the modulator selection, so two notifications arrive,
    // modulator then parameter, and the outline is emptied.
    state.setSelectedParameter (4, bounds, second);
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "modulator", "parameter" }));
    EXPECT_EQ (state.getSelectedModulator(), -1);
    EXPECT_EQ (state.getSelectedParameter(), 4);
    EXPECT_EQ (state.getSelectionBounds(), bounds);
    // Parameter bounds take second's x and width with bounds' y and height: (40, 20, 20, 50).
    EXPECT_EQ (state.getParameterBounds(), juce::Rectangle<float> (40.0f, 20.0f, 20.0f, 50.0f));
    EXPECT_TRUE (state.getModulatorOutline().isEmpty());

    recorder.events.clear();
    // An identical selection with non-empty stored bounds is silent.
    state.setSelectedParameter (4, bounds, second);
    EXPECT_TRUE (recorder.events.empty());

    // Clearing the modulator selection leaves the parameter selected.
    state.setSelectedModulator (-1, bounds, {});
    // No modulator was selected, so clearing it notifies nothing.
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (state.getSelectedParameter(), 4);

    state.removeListener (&recorder);
}

TEST (ModulationMatrixState, EmptyBoundsAreStoredAndTheSameSelectionNotifiesAgain)
{
    ZRTModulationMatrixState state (nullptr);
    MatrixRecorder recorder;
    state.addListener (&recorder);

    // The stored bounds have width 0, so the same parameter notifies again and its new bounds,
    // width 20, replace them.
    state.setSelectedParameter (1, { 5.0f, 5.0f, 0.0f, 10.0f }, {});
    state.setSelectedParameter (1, { 5.0f, 5.0f, 20.0f, 10.0f }, {});
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "parameter", "parameter" }));
    EXPECT_EQ (state.getSelectionBounds().getWidth(), 20.0f);

    // Stored bounds are non-empty now: the same selection is quiet.
    state.setSelectedParameter (1, { 0.0f, 0.0f, 1.0f, 1.0f }, {});
    EXPECT_EQ (recorder.events.size(), 2u);

    recorder.events.clear();
    // Selecting a modulator clears the parameter first ("parameter"), then notifies; zero-height
    // bounds make the repeat of 3 notify again.
    state.setSelectedModulator (3, { 0.0f, 0.0f, 8.0f, 0.0f }, {});
    state.setSelectedModulator (3, { 0.0f, 0.0f, 8.0f, 8.0f }, {});
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "parameter", "modulator", "modulator" }));

    state.removeListener (&recorder);
}

//==============================================================================
TEST (ModulationPanelState, NothingToOpenInThisProduct)
{
    PellixAudioProcessor processor;
    auto& panel = *processor.getModulationManager()->getPanelState();

    int posts = 0;
    // Counts every SHOW_MODULATOR_QUICK_VIEW message posted through the processor.
    ZRTMessageListener listener (&processor);
    listener.mCallback = [&] (const ZRTMessage*) { ++posts; };
    listener.listenToMessage ("SHOW_MODULATOR_QUICK_VIEW");

    // Even with a connection request made, the graph holds no connection from node -1.
    processor.getModulationManager()->createDepthModulationConnection (ZRTParameters::ModDepth, 1);

    // Invalid indices on either side, a valid pair, and the unknown parameter 99.
    for (const auto& [parameter, modulator] : { std::pair { -1, 1 }, std::pair { 4, -1 }, std::pair { 4, 1 },
                                                std::pair { 99, 1 } })
        panel.openModPanelFromConnectionIfPossible (parameter, modulator);

    // No pair opens a panel: nothing is posted and the panel holds no modulators.
    EXPECT_EQ (posts, 0);
    EXPECT_TRUE (panel.getPanelModulators().isEmpty());
    EXPECT_EQ (panel.getOpenPanelModulator(), -1);
}
