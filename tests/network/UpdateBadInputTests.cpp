// Hostile or broken answers of the latest-version service, each met by a whole processor: none
// crashes it, writes a setting, a folder or a file, or queues an offer, and the processor keeps
// processing audio.
#include "services/UpdateTestHarness.h"

#include "services/ZRTUpdateCheckJob.h"
#include "shell/PellixAudioProcessor.h"
#include "shell/ProcessorTestHost.h"
#include "support/TestSupportFolder.h"

#include <cmath>

namespace
{
using namespace pellix::test;


// A status and body for the latest-version route; every row must leave the processor exactly as a
// run without any update would.
struct BadAnswer
{
    const char* label;
    int status;
    std::string body;
};

/** Builds a processor against `server`, waits for its check to end and returns what it left. */
struct CheckRun
{
    juce::StringArray files;
    juce::String settings;
    // Actionable issues the processor held just before it was destroyed.
    int issues = 0;
    // Whether the processed block's magnitude stayed finite, that is, neither NaN nor infinity.
    bool audioFinite = false;
    // Requests to the latest-version path, counted after the processor is gone so that any late
    // repeat would show.
    size_t checks = 0;
};

// The order matters. The helper first waits for the first request, then for the check job to leave
// the pool, then drains the posted messages, and only after that processes audio and counts
// issues. The processor is destroyed before files and settings are read, so both are read as it
// left them.
CheckRun runProcessorCheck (LocalHttpServer& server, const juce::File& root)
{
    CheckRun run;
    auto processor = std::make_unique<PellixAudioProcessor>();

    EXPECT_TRUE (pumpMessagesUntil ([&] { return server.requestsTo (latestPath).size() >= 1; }, 20000));
    auto* pools = processor->getThreadPoolManagerInterface();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! pools->anyActiveJobsMatchingType<ZRTCheckForUpdateJob>(); }, 30000));
    // What the check handed to the message thread before it ended arrives before this marker.
    EXPECT_TRUE (pumpPostedMessages());

    // One stereo block of 128 samples holding a single unit impulse in channel 0.
    processor->prepareToPlay (44100.0, 128);
    juce::AudioBuffer<float> block (2, 128);
    block.clear();
    block.setSample (0, 0, 1.0f);
    processLikeAWrapper (*processor, block);
    // getMagnitude over samples 0 to 128 covers every channel of the block.
    run.audioFinite = std::isfinite (block.getMagnitude (0, 128));

    run.issues = processor->getActionableIssueManager()->getNumIssues();
    processor.reset();

    run.checks = server.requestsTo (latestPath).size();
    run.files = filesBelow (root);
    run.settings = settingsFileText (root);
    return run;
}

TEST (UpdateBadInput, NoAnswerChangesAnythingOrStopsTheProcessor)
{
    const BadAnswer cases[] = {
        { "not JSON", 200, "<html><body>Service Unavailable</body></html>" },
        { "empty body", 200, "" },
        { "an array", 200, "[]" },
        { "an empty object", 200, "{}" },
        { "a JSON string", 200, R"j("1.4.0")j" },
        { "version a number", 200, R"j({"version":1.4,"changelog":"c"})j" },
        { "version an object", 200, R"j({"version":{"major":1},"changelog":"c"})j" },
        { "changelog missing", 200, R"j({"version":"1.4.0","download_url_mac":"https://x.example/p.pkg"})j" },
        { "changelog a number", 200, R"j({"version":"1.4.0","changelog":12})j" },
        { "version too large", 200, R"j({"version":"99999999999.0.0","changelog":"c"})j" },
        { "version climbing out", 200, R"j({"version":"../../x","changelog":"c"})j" },
        { "version with a dot-dot tail", 200, R"j({"version":"1.4.0/..","changelog":"c"})j" },
        { "version a command", 200, R"j({"version":"$(touch x)","changelog":"c"})j" },
        { "version of two parts", 200, R"j({"version":"1.4","changelog":"c"})j" },
        { "version with a suffix", 200, R"j({"version":"1.4.0-beta","changelog":"c"})j" },
        { "truncated JSON", 200, R"j({"version":"1.4.0","changelog":"c)j" },
        { "deeply nested", 200, std::string (10000, '[') },
        { "server error", 500, R"j({"version":"1.4.0","changelog":"c"})j" },
        { "maintenance", 503, "" },
        { "not found", 404, "" },
    };

    // The command-like version "$(touch x)" would create a file named x in the working directory.
    // The marker records whether one existed beforehand, so only a new one fails.
    const auto cwdMarker = juce::File::getCurrentWorkingDirectory().getChildFile ("x");
    const bool markerExisted = cwdMarker.exists();

    // What a processor leaves when the service has nothing to say.
    juce::StringArray baseline;
    {
        TemporarySupportFolder support;
        LocalHttpServer server;
        ScopedEnvironment api ("PELLIX_API_URL", server.baseUrl());
        // The baseline comes from a server with no route for the latest-version path, so each
        // row's file list is compared with what an ordinary run leaves.
        baseline = runProcessorCheck (server, support.getRoot()).files;
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TemporarySupportFolder support;
        LocalHttpServer server;
        ScopedEnvironment api ("PELLIX_API_URL", server.baseUrl());
        server.setRoute (latestPath, ScriptedResponse::withStatus (c.status, c.body));

        const auto run = runProcessorCheck (server, support.getRoot());

        EXPECT_EQ (run.checks, 1u);
        EXPECT_EQ (run.issues, 0);
        EXPECT_TRUE (run.audioFinite);
        // No setting starting with LAST_ may be written for any bad answer.
        EXPECT_FALSE (run.settings.contains ("LAST_")) << run.settings;
        EXPECT_EQ (run.files, baseline) << run.files.joinIntoString (", ");
        EXPECT_FALSE (run.files.contains ("x"));
        EXPECT_EQ (cwdMarker.exists(), markerExisted);
    }
}

TEST (UpdateBadInput, AnUnusableForcedVersionIsNotRemembered)
{
    TemporarySupportFolder support;
    LocalHttpServer server;
    ScopedEnvironment api ("PELLIX_API_URL", server.baseUrl());
    // The version is usable but the forced version is not; the known version is kept while the
    // forced one stays at 0.0.0.
    server.setRoute (latestPath, ScriptedResponse::withStatus (200, R"j({"version":"1.3.0","last_forced_update_version":"$(touch x)"})j"));

    const auto run = runProcessorCheck (server, support.getRoot());
    const auto settings = juce::parseXML (run.settings);
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getStringAttribute ("LAST_KNOWN_VERSION"), "1.3.0");
    EXPECT_EQ (settings->getStringAttribute ("LAST_FORCED_VERSION"), "0.0.0");
    EXPECT_FALSE (run.settings.contains ("touch"));
    EXPECT_EQ (run.issues, 0);
}
} // namespace
