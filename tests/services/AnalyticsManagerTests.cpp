// The analytics manager and its session funnel, on the real message thread and message bus,
// with a real session tree and a small processor with two parameters and an editor. Events are
// recorded instead of posted (the network side is tested in tests/network).
#include "core/ZRTLogger.h"
#include "parameters/ZRTSessionInfo.h"
#include "presets/ZRTCurrentPresetInfo.h"
#include "presets/ZRTPresetManagerInterface.h"
#include "services/ZRTAnalyticsManager.h"
#include "services/ZRTEventRequest.h"
#include "shell/ProcessorTestHost.h"
#include "support/AllocationCounter.h"
#include "support/CoreServicesHarness.h"
#include "support/MessagePump.h"
#include "support/TestSupportFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <regex>
#include <thread>
#include "support/InertAudioProcessor.h"

namespace
{
using namespace pellix::test;
using Context = ZRTNewSessionFunnel::AudioContext;

// An editor with nothing in it, so that the processor can report an active editor while a test
// holds one open; the funnel counts audio and time differently depending on whether an editor is
// open.
class EmptyEditor final : public juce::AudioProcessorEditor
{
public:
    explicit EmptyEditor (juce::AudioProcessor& processor) : juce::AudioProcessorEditor (processor) { setSize (10, 10); }
};

// A stereo-output processor with two float parameters and an editor. Its state methods do nothing,
// so the test that restores host state uses the real product processor instead.
class TwoParameterProcessor final : public pellix::test::InertAudioProcessor
{
public:
    TwoParameterProcessor()
        : InertAudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo()))
    {
        // The order of these calls fixes the indices: getParameters()[0] is depth and [1] is rate,
        // which the gesture test relies on. Both parameters range from 0 to 1 and start at 0.5.
        addParameter (new juce::AudioParameterFloat (juce::ParameterID { "depth", 1 }, "Depth", 0.0f, 1.0f, 0.5f));
        addParameter (new juce::AudioParameterFloat (juce::ParameterID { "rate", 1 }, "Rate", 0.0f, 1.0f, 0.5f));
    }

    const juce::String getName() const override { return "Two"; }
    // The editor is created here, but the fixture owns it through mEditor after calling
    // createEditorIfNeeded.
    juce::AudioProcessorEditor* createEditor() override { return new EmptyEditor (*this); }
    bool hasEditor() const override { return true; }
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

/** Only the current-preset record, whose version a test sets. */
class RecordedPresets final : public ZRTPresetManagerInterface
{
public:
    // Every preset service except the current-preset info returns null. The tests only reach
    // mInfo, whose version is read when restored state is checked.
    explicit RecordedPresets (ZRTProcessorInterface* processorInterface) : mInfo (processorInterface) {}
    ZRTPresetActions* getPresetActions() override { return nullptr; }
    ZRTDiskPresetTags* getPresetTags() override { return nullptr; }
    ZRTDiskPresetFavorites* getPresetFavorites() override { return nullptr; }
    ZRTSubPresetActions* getSubPresetActions() override { return nullptr; }
    ZRTPresetPacks* getPresetPacks() override { return nullptr; }
    ZRTCurrentPresetInfo* getCurrentPresetInfo() override { return &mInfo; }
    // Public, so that a test can write the version straight into the record before posting a
    // validation.
    ZRTCurrentPresetInfo mInfo;
};

// One recorded send: the event name and the JSON with the installation facts already merged in.
struct SentEvent
{
    std::string name;
    nlohmann::json json;
};

/** The real manager, with sent events recorded (installation facts included) instead of posted. */
class RecordingAnalyticsManager final : public ZRTAnalyticsManager
{
public:
    using ZRTAnalyticsManager::ZRTAnalyticsManager;

    // Stores the payload after running it through the real _buildEventJson, so each recorded JSON
    // holds the same keys the manager would post. The start event therefore carries both funnel
    // and installation keys.
    void sendEvent (std::string_view eventName, ZRTJsonWrap payload) override
    {
        mSent.push_back ({ std::string (eventName), _buildEventJson (std::move (payload)) });
    }

    int count (const std::string& name) const
    {
        // The number of recorded events with exactly this name. Tests use it to show that a start
        // or end event happened once and only once.
        return static_cast<int> (std::count_if (mSent.begin(), mSent.end(), [&] (const auto& e) { return e.name == name; }));
    }

    // Searches from the newest event backwards, so it returns the most recent match, or null if
    // none was sent. The returned pointer points into mSent and becomes invalid once another send
    // grows the vector.
    const SentEvent* last (const std::string& name) const
    {
        for (auto it = mSent.rbegin(); it != mSent.rend(); ++it)
            if (it->name == name)
                return &*it;

        return nullptr;
    }

    // Events in the order they were sent. The vector is public so that a test can copy it before
    // the fixture is destroyed.
    std::vector<SentEvent> mSent;
};

/** One instance's worth of the parts the manager talks to. Message thread. */
class AnalyticsFixture
{
public:
    // The harness is created first, because the session, the preset record and the manager are all
    // built against it. The session, processor and preset manager are registered before the
    // manager exists, and the manager itself is registered last.
    AnalyticsFixture()
    {
        mCore = std::make_unique<CoreServicesHarness>();
        mSession = std::make_unique<ZRTSessionInfo> (mCore.get());
        mPresets = std::make_unique<RecordedPresets> (mCore.get());
        mCore->setSessionInfo (mSession.get());
        mCore->setProcessor (&mProcessor);
        mCore->setPresetManager (mPresets.get());
        mAnalytics = std::make_unique<RecordingAnalyticsManager> (mCore.get());
        mCore->setAnalyticsManager (mAnalytics.get());
    }

    // The manager is destroyed first, while the harness, session and processor it points to still
    // exist. The editor is released next, before the processor it belongs to. The remaining
    // members are then destroyed in reverse order of declaration.
    ~AnalyticsFixture()
    {
        destroyManager();
        mEditor.reset();
    }

    /** With `detach` false the harness keeps handing out the old address, so that a late call
        through it would be a use after free (caught under AddressSanitizer). */
    void destroyManager (bool detach = true)
    {
        // The harness pointer is cleared before the manager is freed, so nothing that reaches the
        // manager through the harness afterwards finds freed memory. The null check lets the
        // destructor call this again after a test has already done so.
        if (mCore != nullptr && detach)
            mCore->setAnalyticsManager (nullptr);

        // Dropping the manager drops its hold on the running funnel. No end event is sent here, as
        // DestroyingTheManagerSendsNoEndEvent shows.
        mAnalytics.reset();
    }

    RecordingAnalyticsManager& analytics() { return *mAnalytics; }
    ZRTSessionInfo& session() { return *mSession; }
    // A shared pointer to the running funnel. It is null before the first activity of a new
    // session, after completion, and for a session that is not new.
    std::shared_ptr<ZRTNewSessionFunnel> funnel() { return mAnalytics->getRunningFunnel(); }

    // The processor keeps track of the editor createEditorIfNeeded returns, while the fixture owns
    // it. Resetting mEditor deletes the editor, so the processor no longer has an active editor.
    void openEditor() { mEditor.reset (mProcessor.createEditorIfNeeded()); }
    void closeEditor() { mEditor.reset(); }

    /** Completes the funnel the way a timeout would not: directly, then returns the end event. */
    nlohmann::json completeAndGetEnd (ZRTFunnelCompletion completion = ZRTFunnelCompletion::EngagementTimeout)
    {
        // Run on the message thread, completion sends the end event at once, so it can be looked
        // up straight away. If no funnel was running, nothing is sent and an empty JSON value
        // comes back.
        mAnalytics->completeSessionFunnel (completion);
        const auto* end = mAnalytics->last ("v3_session_end");
        return end != nullptr ? end->json : nlohmann::json();
    }

    // Declared first, so the temporary support folder is destroyed last and outlives everything
    // else in the fixture.
    TemporarySupportFolder mFolder;
    // Declared before the harness, so the processor outlives the harness, session and manager that
    // are handed its address.
    TwoParameterProcessor mProcessor;
    std::unique_ptr<CoreServicesHarness> mCore;
    std::unique_ptr<ZRTSessionInfo> mSession;
    std::unique_ptr<RecordedPresets> mPresets;
    std::unique_ptr<RecordingAnalyticsManager> mAnalytics;
    std::unique_ptr<juce::AudioProcessorEditor> mEditor;
};

// Converts seconds to whole nanoseconds by widening to double and rounding to the nearest value.
// For example, 0.01f is slightly below 0.01, giving 9999999.78, which rounds to 10000000. Tests
// multiply this per-push value by the number of pushes, so their expected totals need the manager
// to round each push the same way.
juce::int64 nanosecondsOf (float seconds)
{
    return static_cast<juce::int64> (std::llround (static_cast<double> (seconds) * 1.0e9));
}

// The 26 keys of a funnel event. The start-event test checks that each one is present, and also
// checks the total size, so no other key may appear.
const std::vector<std::string> funnelKeys { "funnel_id", "entry_point", "exit_point", "last_view_opened", "last_panel_opened",
                                            "plugin_destroyed", "parameter_edit_count", "macro_edit_count",
                                            "modulation_created_count", "depth_modulation_created_count", "searches_triggered",
                                            "presets_saved", "presets_loaded", "edits_intensity_score", "macro_score",
                                            "browsing_score", "creation_success_score", "successful_session", "session_type",
                                            "ui_open_ratio", "elapsed_time_seconds", "ui_open_duration_sec",
                                            "ui_closed_duration_sec", "audio_generated_previewing", "audio_generated_ui_open",
                                            "audio_generated_ui_closed" };

// The 8 keys that _buildEventJson adds to every event. With the 26 funnel keys, a start event has
// exactly 34 keys.
const std::vector<std::string> installationKeys { "user_identifier", "product_identifier", "product_version", "host_app",
                                                  "operating_system", "cpu_model", "region", "wrapper_type" };

//==============================================================================
TEST (AnalyticsFunnel, FirstPushStartsOneFunnelWithTheStartEvent)
{
    // A fresh fixture has no funnel, a new session and nothing sent. The first activity has to do
    // all three things: start a funnel, send the start event and clear the flag.
    AnalyticsFixture f;
    EXPECT_EQ (f.funnel(), nullptr);
    EXPECT_TRUE (f.session().isNewSession());
    EXPECT_TRUE (f.analytics().mSent.empty());

    f.analytics().pushEditEvent (ZRTCreationEditType::ParameterEditBegan);

    // Starting the funnel clears the new-session flag, which is why this instance never starts a
    // second funnel.
    ASSERT_NE (f.funnel(), nullptr);
    EXPECT_FALSE (f.session().isNewSession());
    ASSERT_EQ (f.analytics().mSent.size(), 1u);

    const auto start = f.analytics().mSent.front(); // a copy: later events grow the vector
    EXPECT_EQ (start.name, "v3_session_start");
    // The size check combined with the per-key checks means the event has exactly these 34 keys.
    EXPECT_EQ (start.json.size(), funnelKeys.size() + installationKeys.size());

    for (const auto& key : funnelKeys)
        EXPECT_TRUE (start.json.contains (key)) << key;

    for (const auto& key : installationKeys)
        EXPECT_TRUE (start.json.contains (key)) << key;

    EXPECT_EQ (start.json["entry_point"], "ProductOpened");
    EXPECT_EQ (start.json["exit_point"], "Uninitialized");
    EXPECT_EQ (start.json["plugin_destroyed"], false);
    EXPECT_EQ (start.json["session_type"], "abandoned");
    EXPECT_EQ (start.json["creation_success_score"], 0.0);
    EXPECT_EQ (start.json["successful_session"], false);
    // The edit that started the funnel is counted after the start event was built.
    EXPECT_EQ (start.json["parameter_edit_count"], 0);
    // The JSON types are checked, not only the values. Counters must be integers and scores must
    // be floats.
    EXPECT_TRUE (start.json["parameter_edit_count"].is_number_integer());
    EXPECT_TRUE (start.json["macro_score"].is_number_float());
    // The funnel id is exactly 32 lowercase hexadecimal characters.
    EXPECT_TRUE (std::regex_match (start.json["funnel_id"].get<std::string>(), std::regex ("^[0-9a-f]{32}$")));
    // Before any click, both "last opened" entries are empty strings. A panel_opened click without
    // a name makes an entry null instead, as ClicksFillTheCache shows.
    EXPECT_EQ (start.json["last_view_opened"], "");
    EXPECT_EQ (start.json["last_panel_opened"], "");

    // Further pushes run in the same funnel.
    const auto first = f.funnel();
    f.analytics().pushEditEvent (ZRTCreationEditType::ParameterEditBegan);
    f.analytics().pushSessionEvent (ZRTEventType::PresetApplied);
    EXPECT_EQ (f.funnel(), first);
    EXPECT_EQ (f.analytics().count ("v3_session_start"), 1);

    const auto end = f.completeAndGetEnd();
    // 2 comes from the edit that started the funnel (counted after the start event was built) plus
    // the edit pushed just above.
    EXPECT_EQ (end["parameter_edit_count"], 2);
    EXPECT_EQ (end["presets_loaded"], 1);
    // The end event carries the same id as the start event, which ties the two together.
    EXPECT_EQ (end["funnel_id"], start.json["funnel_id"]);
    EXPECT_EQ (end["exit_point"], "EngagementTimeout");
    EXPECT_EQ (end["plugin_destroyed"], false);
    EXPECT_EQ (f.funnel(), nullptr);
}

TEST (AnalyticsFunnel, NoFunnelWhenTheSessionIsNotNewAndNeverASecondOne)
{
    AnalyticsFixture f;
    // Clearing the flag makes the session look like one restored from an older state. After that,
    // no push of any kind starts a funnel, and completing with no funnel sends nothing.
    f.session().clearNewSessionFlag();

    f.analytics().pushEditEvent (ZRTCreationEditType::ParameterEditBegan);
    f.analytics().pushSessionEvent (ZRTEventType::PresetApplied);
    f.analytics().pushActiveAudioGenerated (1.0f);
    f.analytics().pushClickEvent ("view_opened", make_payload ({ { "name", "main" } }));
    f.analytics().completeSessionFunnel (ZRTFunnelCompletion::EngagementTimeout);

    EXPECT_EQ (f.funnel(), nullptr);
    EXPECT_TRUE (f.analytics().mSent.empty());

    // A completed funnel of a new session is not followed by another.
    AnalyticsFixture g;
    g.analytics().pushEditEvent (ZRTCreationEditType::ParameterEditBegan);
    // Completion does not set the new-session flag again (see also
    // InactivityCompletesWithEngagementTimeout), so later pushes find no new session and start
    // nothing.
    g.completeAndGetEnd();
    g.analytics().pushEditEvent (ZRTCreationEditType::ParameterEditBegan);
    g.analytics().pushActiveAudioGenerated (1.0f);
    EXPECT_EQ (g.funnel(), nullptr);
    EXPECT_EQ (g.analytics().count ("v3_session_start"), 1);
    EXPECT_EQ (g.analytics().count ("v3_session_end"), 1);
}

TEST (AnalyticsFunnel, EveryPushLandsOnItsCounter)
{
    // One push together with the counters it should raise. Any counter not listed is expected to
    // stay at zero.
    struct PushCase
    {
        std::function<void (ZRTAnalyticsManager&)> push;
        std::map<std::string, int> counters;
    };

    // Enum values are passed as raw integers, so that values outside the enum (99, -3 and -1) and
    // unmapped ones can be pushed as well.
    const auto sessionEvent = [] (int value) { return [value] (ZRTAnalyticsManager& a) { a.pushSessionEvent (static_cast<ZRTEventType> (value)); }; };
    const auto edit = [] (int value) { return [value] (ZRTAnalyticsManager& a) { a.pushEditEvent (static_cast<ZRTCreationEditType> (value)); }; };

    // Session events 2, 4 and 5 raise the search, saved and loaded counters, and edits 0 to 3
    // raise the four edit counters. All other values, in range or not, raise no counter.
    const PushCase cases[] = {
        { sessionEvent (0), {} },
        { sessionEvent (2), { { "searches_triggered", 1 } } },
        { sessionEvent (4), { { "presets_saved", 1 } } },
        { sessionEvent (5), { { "presets_loaded", 1 } } },
        { sessionEvent (6), {} },
        { sessionEvent (7), {} },
        { sessionEvent (1), {} },
        { sessionEvent (99), {} },
        { sessionEvent (-3), {} },
        { edit (0), { { "parameter_edit_count", 1 } } },
        { edit (1), { { "macro_edit_count", 1 } } },
        { edit (2), { { "modulation_created_count", 1 } } },
        { edit (3), { { "depth_modulation_created_count", 1 } } },
        { edit (4), {} },
        { edit (-1), {} },
    };

    // The seven counters checked after every case.
    const char* counterKeys[] = { "searches_triggered", "presets_saved", "presets_loaded", "parameter_edit_count",
                                  "macro_edit_count", "modulation_created_count", "depth_modulation_created_count" };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (i);
        // A fresh fixture for each case, so that counts from one case cannot leak into the next.
        AnalyticsFixture f;
        f.analytics().advanceClockForTesting (-100000); // so that the push is visibly newer
        f.analytics().pushActiveAudioGenerated (0.0f);  // starts the funnel without counting anything
        ASSERT_NE (f.funnel(), nullptr);
        const auto before = f.funnel()->getLastActivity();
        // The clock moves between reading the activity time and pushing, so any refresh of the
        // activity time shows as at least before + 50000.
        f.analytics().advanceClockForTesting (50000);

        cases[i].push (f.analytics());

        // Holds for every case, including values that count nothing: any push refreshes the
        // last-activity time.
        EXPECT_GE (f.funnel()->getLastActivity(), before + 50000);

        const auto end = f.completeAndGetEnd();

        for (const auto* key : counterKeys)
        {
            // A counter that is absent from the case expects zero.
            const auto expected = cases[i].counters.count (key) > 0 ? cases[i].counters.at (key) : 0;
            EXPECT_EQ (end[key], expected) << key;
        }
    }
}

TEST (AnalyticsFunnel, ParameterGesturesCountOnceAtTheirStart)
{
    AnalyticsFixture f;
    auto* depth = f.mProcessor.getParameters()[0];
    auto* rate = f.mProcessor.getParameters()[1];

    // One gesture with two value changes counts once. The rate gesture with no change counts once
    // as well.
    depth->beginChangeGesture();
    depth->setValueNotifyingHost (0.7f);
    depth->setValueNotifyingHost (0.8f);
    depth->endChangeGesture();
    rate->beginChangeGesture();
    rate->endChangeGesture();

    // A gesture from a host thread arrives through the hand-over.
    std::thread host ([rate] { rate->beginChangeGesture(); rate->endChangeGesture(); });
    // The thread is joined first, so its gesture is waiting when handOverPendingActivity folds it
    // in on this thread, without waiting for the timer.
    host.join();
    f.analytics().handOverPendingActivity();

    // 3 = the depth gesture, the rate gesture and the rate gesture from the host thread. The
    // setValueNotifyingHost calls add nothing.
    EXPECT_EQ (f.completeAndGetEnd()["parameter_edit_count"], 3);
}

TEST (AnalyticsFunnel, ClicksFillTheCache)
{
    AnalyticsFixture f;
    auto& analytics = f.analytics();

    analytics.pushClickEvent ("panel_opened", make_payload ({ { "name", "Effects" } }));
    ASSERT_NE (f.funnel(), nullptr); // a click is activity too
    analytics.pushClickEvent ("view_opened", make_payload ({ { "name", "Main" } }));
    // button_pressed changes neither cache entry, so the values from the two earlier clicks
    // remain.
    analytics.pushClickEvent ("button_pressed", make_payload ({ { "name", "Other" } }));
    EXPECT_EQ (analytics.getCache()["last_panel_opened"], "Effects");
    EXPECT_EQ (analytics.getCache()["last_view_opened"], "Main");

    // A panel click without a "name" key makes the entry null rather than keeping "Effects".
    analytics.pushClickEvent ("panel_opened", make_payload ({ { "title", "no name" } }));
    EXPECT_TRUE (analytics.getCache()["last_panel_opened"].is_null());

    // Clicks from another thread are carried over to the message thread.
    std::thread other ([&analytics] { analytics.pushClickEvent ("view_opened", make_payload ({ { "name", "Settings" } })); });
    other.join();
    // The click from the other thread is carried over to the message thread, so the cache only
    // changes once messages are pumped.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return analytics.getCache()["last_view_opened"] == "Settings"; }));

    const auto end = f.completeAndGetEnd();
    // The null entry is passed on unchanged into the end event.
    EXPECT_TRUE (end["last_panel_opened"].is_null());
    EXPECT_EQ (end["last_view_opened"], "Settings");
    // The click from the other thread did not start a second funnel.
    EXPECT_EQ (analytics.count ("v3_session_start"), 1);
}

TEST (AnalyticsFunnel, AudioIsCountedWhereItWasHeard)
{
    AnalyticsFixture f;
    auto& analytics = f.analytics();
    auto& cache = const_cast<nlohmann::json&> (analytics.getCache()); // nothing in the product writes this entry

    // Tracing the pushes in order: 1.5 with the editor closed; 2.0 with it open; 0.25 while
    // previewing; 0.5 under "yes", counted as open; 0.125 with previewing false, counted as open;
    // 0.75 after closing. Each value is exact in binary, so the totals in nanoseconds are exact.
    analytics.pushActiveAudioGenerated (1.5f);
    f.openEditor();
    ASSERT_NE (f.mProcessor.getActiveEditor(), nullptr);
    analytics.pushActiveAudioGenerated (2.0f);
    cache["audio_previewing"] = true;
    analytics.pushActiveAudioGenerated (0.25f);
    cache["audio_previewing"] = "yes"; // not a boolean: counted as not previewing, logged
    analytics.pushActiveAudioGenerated (0.5f);
    cache["audio_previewing"] = false;
    analytics.pushActiveAudioGenerated (0.125f);
    f.closeEditor();
    analytics.pushActiveAudioGenerated (0.75f);

    const auto funnel = f.funnel();
    ASSERT_NE (funnel, nullptr);
    // Closed 1.5 + 0.75 = 2.25 s. Open 2.0 + 0.5 + 0.125 = 2.625 s. Previewing takes the 0.25 s
    // alone, even with the editor open, and that time is not counted again as open.
    EXPECT_EQ (funnel->getAudioNanoseconds (Context::EditorClosed), 2250000000);
    EXPECT_EQ (funnel->getAudioNanoseconds (Context::EditorOpen), 2625000000);
    EXPECT_EQ (funnel->getAudioNanoseconds (Context::Previewing), 250000000);

    const auto end = f.completeAndGetEnd();
    EXPECT_FLOAT_EQ (end["audio_generated_ui_closed"].get<float>(), 2.25f);
    EXPECT_FLOAT_EQ (end["audio_generated_ui_open"].get<float>(), 2.625f);
    EXPECT_FLOAT_EQ (end["audio_generated_previewing"].get<float>(), 0.25f);
    // Pushing a previewing flag that is not a boolean leaves this line in the log file.
    EXPECT_GE (ZRTLogger::getLogFile().loadFileAsString().indexOf ("audio_previewing is not a boolean"), 0);
}

TEST (AnalyticsFunnel, BadDurationsAreIgnoredOrClampedWithALogLine)
{
    AnalyticsFixture f;
    auto& analytics = f.analytics();

    // NaN, negative values and both infinities are rejected. Positive infinity is dropped rather
    // than clamped.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), -1.0f, -std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::infinity() })
        analytics.pushActiveAudioGenerated (bad);

    EXPECT_EQ (f.funnel(), nullptr) << "a rejected duration is not activity";

    // A huge but finite positive value is clamped to kMaxSecondsPerPush and does count as
    // activity, so this push starts the funnel.
    analytics.pushActiveAudioGenerated (1.0e30f);
    ASSERT_NE (f.funnel(), nullptr);
    // The conversion to 64 bits happens before the multiplication, so the product of the maximum
    // seconds and 10^9 cannot overflow an int.
    EXPECT_EQ (f.funnel()->getAudioNanoseconds (Context::EditorClosed),
               static_cast<juce::int64> (ZRTAnalyticsManager::kMaxSecondsPerPush) * 1000000000);

    const auto log = ZRTLogger::getLogFile().loadFileAsString();
    EXPECT_GE (log.indexOf ("ignored an audio duration that is not finite or negative"), 0);
    EXPECT_GE (log.indexOf ("clamped an audio duration"), 0);
}

TEST (AnalyticsFunnel, LongSessionsKeepCountingExactly)
{
    AnalyticsFixture f;
    auto& analytics = f.analytics();

    // Ten hours of 512-frame blocks at 48 kHz, handed over one block at a time: a float total
    // would have stopped growing long before.
    constexpr int blocks = 10 * 3600 * 48000 / 512;
    const float blockSeconds = 512.0f / 48000.0f;

    for (int i = 0; i < blocks; ++i)
        analytics.pushActiveAudioGenerated (blockSeconds);

    // Exact equality requires the manager to keep an integer total of nanoseconds and to round
    // each push the way nanosecondsOf does.
    EXPECT_EQ (f.funnel()->getAudioNanoseconds (Context::EditorClosed), blocks * nanosecondsOf (blockSeconds));
    // 3375000 × 512 / 48000 = 36000 s. The error from the float block length over all blocks stays
    // well within the 0.01 s tolerance.
    EXPECT_NEAR (f.completeAndGetEnd()["audio_generated_ui_closed"].get<double>(), 36000.0, 0.01);
}

TEST (AnalyticsFunnel, AudioThreadPushesAllocateNothingAndAreHandedOver)
{
    AnalyticsFixture f;
    auto& analytics = f.analytics();
    // 20000 pushes of 0.01 s make 200 s of audio.
    constexpr int blocks = 20000;
    std::size_t allocations = 0;
    std::atomic<bool> finished { false };

    std::thread audio ([&]
    {
        // Counts allocations made while it exists. Everything this thread pushes happens inside
        // that window.
        AllocationCounter counter;

        for (int i = 0; i < blocks; ++i)
        {
            analytics.pushActiveAudioGenerated (0.01f);

            // At i = 0, 1000, …, 19000, that is 20 times, the thread also pushes a NaN, an edit
            // and a preset event.
            if (i % 1000 == 0)
            {
                analytics.pushActiveAudioGenerated (std::numeric_limits<float>::quiet_NaN());
                analytics.pushEditEvent (ZRTCreationEditType::ParameterEditBegan);
                analytics.pushSessionEvent (ZRTEventType::PresetApplied);
            }

            // Yielding lets the message thread's hand-over run between the audio thread's pushes.
            if (i % 100 == 0)
                std::this_thread::yield();
        }

        // Read while the counter still exists.
        allocations = counter.count();
        finished = true;
    });

    // The message thread keeps handing over (its timer) while the audio thread pushes.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return finished.load(); }, 60000));
    audio.join();
#if ! defined(PELLIX_SANITIZED_BUILD)
    // A zero count is required only outside sanitized builds.
    EXPECT_EQ (allocations, 0u);
#endif

    // Totals from the last pushes may still be waiting after the thread ends. The test pumps until
    // they reach 20000 × 10000000 ns.
    EXPECT_TRUE (pumpMessagesUntil ([&]
    {
        return f.funnel() != nullptr && f.funnel()->getAudioNanoseconds (Context::EditorClosed) == blocks * nanosecondsOf (0.01f);
    })) << "the hand-over timer folds the audio thread's totals in";

    // Pushes from the audio thread start a single funnel.
    EXPECT_EQ (analytics.count ("v3_session_start"), 1);

    const auto end = f.completeAndGetEnd();
    // 20 edits and 20 preset events, one of each per thousand blocks.
    EXPECT_EQ (end["parameter_edit_count"], blocks / 1000);
    EXPECT_EQ (end["presets_loaded"], blocks / 1000);
    EXPECT_NEAR (end["audio_generated_ui_closed"].get<double>(), 200.0, 1.0e-3);
    // Rejected durations from the audio thread are reported with their own log line, worded for
    // one or more durations.
    EXPECT_GE (ZRTLogger::getLogFile().loadFileAsString().indexOf ("audio duration(s) that were not finite or negative"), 0);
}

//==============================================================================
TEST (AnalyticsFunnel, InactivityCompletesWithEngagementTimeout)
{
    AnalyticsFixture f;
    auto& analytics = f.analytics();

    analytics.pushActiveAudioGenerated (1.0f);
    ASSERT_NE (f.funnel(), nullptr);

    // Within the limit nothing ends; audio refreshes the activity time.
    analytics.advanceClockForTesting (100000);
    analytics.pushActiveAudioGenerated (1.0f);
    analytics.advanceClockForTesting (100000);
    // Pumping for a while gives the funnel's timer a chance to check the limit and do nothing.
    pumpMessagesFor (2500);
    ASSERT_NE (f.funnel(), nullptr);
    EXPECT_EQ (analytics.count ("v3_session_end"), 0);

    analytics.advanceClockForTesting (21000);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return analytics.count ("v3_session_end") == 1; }));

    const auto end = analytics.last ("v3_session_end")->json;
    EXPECT_EQ (end["exit_point"], "EngagementTimeout");
    EXPECT_EQ (end["plugin_destroyed"], false);
    // The three advances add up to 221000, which the test expects to read as at least 221 elapsed
    // seconds.
    EXPECT_GE (end["elapsed_time_seconds"].get<double>(), 221.0);
    EXPECT_GE (end["ui_closed_duration_sec"].get<double>(), 200.0) << "the clock's jumps count as time with the editor closed";
    EXPECT_EQ (end["ui_open_duration_sec"].get<double>(), 0.0);
    EXPECT_EQ (f.funnel(), nullptr);
    // Completion does not make the session new again.
    EXPECT_FALSE (f.session().isNewSession());
}

TEST (AnalyticsFunnel, AnOpenEditorAllowsLongerInactivity)
{
    AnalyticsFixture f;
    auto& analytics = f.analytics();
    // The editor is open before the first push, so the longer limit applies from the start.
    f.openEditor();

    analytics.pushEditEvent (ZRTCreationEditType::ParameterEditBegan);
    // 200000 of inactivity would end a funnel with the editor closed, but here it survives. 301000
    // in total ends it.
    analytics.advanceClockForTesting (200000);
    pumpMessagesFor (2500);
    EXPECT_NE (f.funnel(), nullptr);

    analytics.advanceClockForTesting (101000);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return analytics.count ("v3_session_end") == 1; }));

    const auto end = analytics.last ("v3_session_end")->json;
    // All 301 s of the clock's jumps count as time with the editor open.
    EXPECT_GE (end["ui_open_duration_sec"].get<double>(), 300.0);
    EXPECT_GT (end["ui_open_ratio"].get<double>(), 0.9);
}

TEST (AnalyticsFunnel, DeferredCompletionAfterTheManagerIsGoneDoesNothing)
{
    AnalyticsFixture f;
    f.analytics().pushEditEvent (ZRTCreationEditType::ParameterEditBegan);
    auto funnel = f.funnel();
    ASSERT_NE (funnel, nullptr);

    // Far beyond either inactivity limit.
    f.analytics().advanceClockForTesting (500000);
    funnel->timerCallback(); // posts the completion
    // After posting, the timer stops itself, so the completion is posted once.
    EXPECT_FALSE (funnel->isTimerRunning());
    // Drops the test's own reference, so that freeing the manager frees the funnel too.
    funnel.reset();

    // With detach false, the harness still hands out the freed manager's address. If the posted
    // completion went through the harness, it would be caught as a use after free.
    f.destroyManager (false); // drops the funnel without an end event
    pumpMessagesFor (200);    // the posted completion finds nothing to complete
    // Clears the harness pointer. The manager is already gone, and the destructor repeats this
    // harmlessly.
    f.destroyManager();
}

TEST (AnalyticsFunnel, DestroyingTheManagerSendsNoEndEvent)
{
    // Declared outside the scope so the copy outlives the fixture.
    std::vector<SentEvent> sent;

    {
        AnalyticsFixture f;
        f.analytics().pushEditEvent (ZRTCreationEditType::ParameterEditBegan);
        ASSERT_NE (f.funnel(), nullptr);
        // Copied before the fixture and its manager are destroyed at the closing brace.
        sent = f.analytics().mSent;
    }

    // Only the start event: destroying the manager does not complete the funnel.
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent.front().name, "v3_session_start");
}

TEST (AnalyticsFunnel, CompletionFromAnotherThreadRunsOnTheMessageThread)
{
    AnalyticsFixture f;
    f.analytics().pushEditEvent (ZRTCreationEditType::ParameterEditBegan);

    // Completion from another thread is posted to the message thread, so nothing is sent until
    // messages are pumped.
    std::thread other ([&] { f.analytics().completeSessionFunnel (ZRTFunnelCompletion::EngagementTimeout); });
    other.join();

    EXPECT_TRUE (pumpMessagesUntil ([&] { return f.analytics().count ("v3_session_end") == 1; }));
    // The running funnel is cleared once the posted completion has run.
    EXPECT_EQ (f.funnel(), nullptr);
}

TEST (AnalyticsFunnel, TwoInstancesRunTwoFunnels)
{
    // Each fixture has its own harness, session and manager, so both sessions are new and each
    // starts its own funnel.
    AnalyticsFixture a;
    AnalyticsFixture b;
    a.analytics().pushActiveAudioGenerated (0.5f);
    b.analytics().pushActiveAudioGenerated (0.5f);

    ASSERT_EQ (a.analytics().count ("v3_session_start"), 1);
    ASSERT_EQ (b.analytics().count ("v3_session_start"), 1);
    EXPECT_NE (a.analytics().mSent[0].json["funnel_id"], b.analytics().mSent[0].json["funnel_id"]);
}

//==============================================================================
TEST (AnalyticsManager, RestoredOldStatesStartNoFunnel)
{
    // The restoring value posted with the validation, the preset version to set, and whether the
    // session should still be new afterwards.
    struct ValidationCase
    {
        juce::var restoring;
        const char* version;
        bool staysNew;
    };

    // Only a restoring value of true combined with a version below 1.3.0 clears the flag. A false
    // or void restoring value, 1.3.0 or later, text that is not a version, and an empty version
    // all leave the session new.
    const ValidationCase cases[] = {
        { true, "1.2.9", false },  { true, "0.0.0", false }, { true, "1.3.0", true },   { true, "1.4.0", true },
        { true, "2.0.0", true },   { false, "1.2.9", true }, { juce::var(), "1.2.9", true }, { true, "garbage", true },
        { true, "", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.version) + " restoring=" + c.restoring.toString());
        AnalyticsFixture f;
        // The validation handler reads this version.
        f.mPresets->mInfo.version = c.version;

        bool delivered = false;
        // A marker listener. Its message is posted after the validation, so once it arrives the
        // validation has been handled.
        ZRTMessageListener done (f.mCore.get());
        done.mCallback = [&] (const ZRTMessage*) { delivered = true; };
        done.listenToMessage ("ANALYTICS_TEST_DONE");

        f.mCore->getMessageManager().postMessage ("PERFORM_PRESET_LOAD_STATE_VALIDATIONS", c.restoring);
        f.mCore->getMessageManager().postMessage ("ANALYTICS_TEST_DONE");
        ASSERT_TRUE (pumpMessagesUntil ([&] { return delivered; }));

        EXPECT_EQ (f.session().isNewSession(), c.staysNew);
        // A push starts a funnel only if the session is still new.
        f.analytics().pushEditEvent (ZRTCreationEditType::ParameterEditBegan);
        EXPECT_EQ (f.funnel() != nullptr, c.staysNew);
    }
}

TEST (AnalyticsManager, AHostStateSavedByAnOlderVersionStartsNoFunnel)
{
    for (const char* version : { "1.2.9", "0.0.0", "1.3.0" })
    {
        SCOPED_TRACE (version);
        TemporarySupportFolder folder;
        // Only the 1.3.0 state, which matches the product version the installation test expects,
        // leaves the session new.
        const bool staysNew = juce::String (version) == "1.3.0";

        juce::MemoryBlock saved;
        // The state of a default product processor is turned into XML. Its Meta VERSION is then
        // rewritten, so the state looks as if it had been saved by that version.
        PellixAudioProcessor().getStateInformation (saved);
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
        ASSERT_NE (xml, nullptr);
        auto* meta = xml->getChildByName ("Meta");
        ASSERT_NE (meta, nullptr);
        meta->setAttribute ("VERSION", version);
        juce::MemoryBlock edited;
        juce::AudioProcessor::copyXmlToBinary (*xml, edited);

        // Prepared at 48000 Hz with 480-sample blocks, matching the render below.
        auto processor = makePreparedProcessor (48000.0, 480);
        processor->setStateInformation (edited.getData(), static_cast<int> (edited.getSize()));
        EXPECT_EQ (processor->getSessionInfo()->isNewSession(), staysNew);

        // Ten blocks of 480 samples, silent except for one sample of 0.5 at index 10 of channel 0.
        juce::AudioBuffer<float> audio (2, 4800);
        audio.clear();
        audio.setSample (0, 10, 0.5f);
        renderInBlocks (*processor, audio, 480);
        // The message-thread work runs after the render and before the funnel is looked up.
        processor->performMessageThreadWork();

        // The processor hands out an interface, so the cast is needed to reach getRunningFunnel.
        auto* analytics = dynamic_cast<ZRTAnalyticsManager*> (processor->getAnalyticsManagerInterface());
        ASSERT_NE (analytics, nullptr);
        EXPECT_EQ (analytics->getRunningFunnel() != nullptr, staysNew);
    }
}

TEST (AnalyticsManager, InstallationFactsOverwriteThePayload)
{
    AnalyticsFixture f;
    // The payload gives its own values for four installation keys, plus one key of its own.
    const auto json = f.analytics()._buildEventJson (make_payload ({ { "product_identifier", "other" },
                                                                     { "product_version", "9.9.9" },
                                                                     { "wrapper_type", "VST" },
                                                                     { "user_identifier", 42 },
                                                                     { "kept", "yes" } }));

    // Installation facts replace whatever the payload held under the same keys. Other keys pass
    // through unchanged.
    EXPECT_EQ (json["product_identifier"], "pellix");
    EXPECT_EQ (json["product_version"], "1.3.0");
    EXPECT_EQ (json["wrapper_type"], "Undefined"); // the test processor is not inside a wrapper
    EXPECT_EQ (json["kept"], "yes");
    // The user identifier is the prefix followed by exactly 64 lowercase hexadecimal characters.
    EXPECT_TRUE (std::regex_match (json["user_identifier"].get<std::string>(), std::regex ("^unauthenticated_user_[0-9a-f]{64}$")));
    // rfind at position 0 tests whether the string starts with "Linux".
    EXPECT_TRUE (json["operating_system"].get<std::string>().rfind ("Linux", 0) == 0) << json["operating_system"];
    EXPECT_TRUE (json["cpu_model"].is_string());
    EXPECT_TRUE (json["region"].is_string());
    EXPECT_TRUE (json["host_app"].is_string());
    // The 8 installation keys plus "kept".
    EXPECT_EQ (json.size(), 9u);
}

TEST (AnalyticsManager, EventBodiesSurviveAnyText)
{
    // Eight bytes that are not valid UTF-8, given with an explicit length. They are used both as a
    // value and as a key.
    const std::string invalidUtf8 ("\xff\xfe bad \xc3", 8);
    auto json = nlohmann::json::object ({ { "name", invalidUtf8 }, { invalidUtf8, 1 } });
    // NaN has no JSON form.
    json["nested"] = nlohmann::json::array ({ invalidUtf8, std::numeric_limits<double>::quiet_NaN() });

    const auto body = ZRTEventRequest::buildBody ("v3_session_start", json);
    // Parsing without exceptions, so a body that fails to parse shows up as a discarded value
    // instead of a throw.
    const auto parsed = nlohmann::json::parse (body, nullptr, false);
    ASSERT_FALSE (parsed.is_discarded()) << body;
    EXPECT_EQ (parsed["event_name"], "v3_session_start");
    // The NaN comes out as null.
    EXPECT_TRUE (parsed["event_json"]["nested"][1].is_null());

    // The whole road from a payload to a request never throws either.
    AnalyticsFixture f;
    // The qualified call skips the recording override and runs the manager's real send path.
    EXPECT_NO_THROW (f.analytics().ZRTAnalyticsManager::sendEvent ("odd", ZRTJsonWrap (json)));
}
} // namespace
