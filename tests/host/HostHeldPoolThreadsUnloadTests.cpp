// The built VST3 unloaded while its pool threads cannot run, as on a machine so loaded (or beside
// a host's real-time audio threads) that a thread gets no processor for seconds: the instance
// goes while they are still held, and no thread is killed. A killed thread aborts its process, so
// the unload runs in a fresh process of this executable.

#include "host/HeldThreadsUnload.h"
#include "host/HostFixture.h"
#include "support/ChildTestProcess.h"
#include "support/LocalHttpServer.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupportFolder.h"

#include <gtest/gtest.h>

using namespace pellix::test;

namespace
{
const char* const heldPoolThreadsChildFlag = "PELLIX_HELD_POOL_THREADS_UNLOAD_CHILD";
const char* const heldRequestChildFlag = "PELLIX_HELD_REQUEST_UNLOAD_CHILD";
} // namespace

TEST (HostHeldPoolThreadsUnloadChild, UnloadWhileThePoolThreadsCannotRun)
{
    if (! isChildTestProcess (heldPoolThreadsChildFlag))
        GTEST_SKIP() << "runs only as the child of HostHeldPoolThreadsUnload.PoolThreadsThatCannotRunWhenAnInstanceGoesAreNotKilled";

    TemporarySupportFolder support;
    HostedPlugin plugin (BundleFormat::vst3);
    auto instance = plugin.load();
    ASSERT_NE (instance, nullptr);

    // The instance's start queues its service checks at once; their pool threads are held once
    // they wait for more work: caught in a job or on their way back, they could hold a lock that
    // the unload takes too.
    ASSERT_TRUE (waitUntilAllWaitOnACondition ("Pool"));

    HeldThreads held ("Pool");
    ASSERT_GE (held.count(), 1);
    ASSERT_EQ (held.count(), held.sent());

    unloadWhileHeld (instance, held, "Pool");
}

// The requests of the instance wait for a stalled server when their threads stop getting the
// processor: told to stop, they cannot, and the instance goes without them. Let go on afterwards, the
// request ends without touching the instance (under AddressSanitizer, any touch is a use after
// free).
TEST (HostHeldPoolThreadsUnloadChild, UnloadWhileARequestsThreadCannotRun)
{
    if (! isChildTestProcess (heldRequestChildFlag))
        GTEST_SKIP() << "runs only as the child of HostHeldPoolThreadsUnload.AnInstanceGoesWithoutTheRequestItsThreadHolds";

    // Both of the start's checks wait for the server, so that each pool thread is held inside
    // its transfer, not while it uses the instance (which the instance would wait for).
    LocalHttpServer server;
    auto stalled = ScriptedResponse::withStatus (200, "{}");
    stalled.delayBeforeHeadersMs = 60000;
    const std::string stalledHealthRoute = "/api/v1/health";
    const std::string stalledLatestRoute = "/api/v2/products/pellix/versions/latest";
    server.setRoute (stalledHealthRoute, stalled);
    server.setRoute (stalledLatestRoute, stalled);

    TemporarySupportFolder support;
    const ScopedEnvironment api ("PELLIX_API_URL", server.baseUrl());
    const ScopedEnvironment events ("PELLIX_EVENTS_URL", server.baseUrl());
    HostedPlugin plugin (BundleFormat::vst3);
    auto instance = plugin.load();
    ASSERT_NE (instance, nullptr);
    for (int i = 0; i < 3000 && (server.requestsTo (stalledHealthRoute).empty() || server.requestsTo (stalledLatestRoute).empty()); ++i)
        juce::Thread::sleep (10);

    ASSERT_FALSE (server.requestsTo (stalledHealthRoute).empty() || server.requestsTo (stalledLatestRoute).empty()) << "both checks wait for the server";

    HeldThreads held ("Pool");
    ASSERT_GE (held.count(), 1);

    unloadWhileHeld (instance, held, "Pool");
    server.stop();

    const auto log = support.getRoot().getChildFile ("Pellix/Logs/Pellix.log").loadFileAsString();
    EXPECT_TRUE (log.contains ("did not stop in time; it is left to finish on its own")) << log;
}

TEST (HostHeldPoolThreadsUnload, AnInstanceGoesWithoutTheRequestItsThreadHolds)
{
    const auto child = runChildTests ("HostHeldPoolThreadsUnloadChild.UnloadWhileARequestsThreadCannotRun", heldRequestChildFlag);
    EXPECT_TRUE (child.passed()) << child.output;
    EXPECT_FALSE (child.output.contains ("killing thread by force")) << child.output;
}

TEST (HostHeldPoolThreadsUnload, PoolThreadsThatCannotRunWhenAnInstanceGoesAreNotKilled)
{
    const auto child = runChildTests ("HostHeldPoolThreadsUnloadChild.UnloadWhileThePoolThreadsCannotRun", heldPoolThreadsChildFlag);
    EXPECT_TRUE (child.passed()) << child.output;
    EXPECT_FALSE (child.output.contains ("killing thread by force")) << child.output;
}
