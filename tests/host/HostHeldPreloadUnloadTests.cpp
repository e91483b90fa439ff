// The built plug-in unloaded while the thread that decodes its artwork ahead of the first editor
// cannot run, as on a machine so loaded that a thread gets no processor for seconds: the last
// instance takes the framework's shutdown with it, which tells the thread to stop, and goes while
// the thread is still held; no thread is killed. The thread is held once its decode is done and
// it sleeps until more work comes or it is told to stop: there it holds no lock, whereas caught
// anywhere else it might hold its queue's lock, which the shutdown takes too. A killed thread
// aborts its process, so the unload runs in a fresh process of this executable.

#include "host/HeldThreadsUnload.h"
#include "host/HostFixture.h"
#include "support/ChildTestProcess.h"
#include "support/HeldThreads.h"
#include "support/TestSupportFolder.h"

#include <gtest/gtest.h>

using namespace pellix::test;

namespace
{
const char* const heldPreloadChildFlag = "PELLIX_HELD_PRELOAD_UNLOAD_CHILD";
const char* const preloadThreadName = "Pellix preload";

void unloadWhileThePreloadThreadIsHeld (BundleFormat format)
{
    TemporarySupportFolder support;
    HostedPlugin plugin (format);
    auto instance = plugin.load();
    ASSERT_NE (instance, nullptr);

    // The instance's construction starts the decode of its artwork; done, the thread sleeps
    // until the shutdown wakes it. A VST3 host's scan made an instance and let go of it before:
    // that one's thread may still be decoding, and leaves once done.
    ASSERT_TRUE (waitUntilAllWaitOnACondition (preloadThreadName, 60000)) << "the preload thread finishes its decode and waits";

    HeldThreads held (preloadThreadName);
    ASSERT_GE (held.count(), 1);
    ASSERT_EQ (held.count(), held.sent());

    unloadWhileHeld (instance, held, preloadThreadName);
}
} // namespace

TEST (HostHeldPreloadUnloadChild, VST3)
{
    if (! isChildTestProcess (heldPreloadChildFlag))
        GTEST_SKIP() << "runs only as the child of HostHeldPreloadUnload.TheLastInstanceGoesWithoutWaitingForItsArtworkDecode";

    unloadWhileThePreloadThreadIsHeld (BundleFormat::vst3);
}

TEST (HostHeldPreloadUnloadChild, LV2)
{
    if (! isChildTestProcess (heldPreloadChildFlag))
        GTEST_SKIP() << "runs only as the child of HostHeldPreloadUnload.TheLastInstanceGoesWithoutWaitingForItsArtworkDecode";

    unloadWhileThePreloadThreadIsHeld (BundleFormat::lv2);
}

class HostHeldPreloadUnload : public ::testing::TestWithParam<BundleFormat>
{
};

TEST_P (HostHeldPreloadUnload, TheLastInstanceGoesWithoutWaitingForItsArtworkDecode)
{
    const auto child = runChildTests ("HostHeldPreloadUnloadChild." + juce::String (formatName (GetParam())), heldPreloadChildFlag);
    EXPECT_TRUE (child.passed()) << child.output;
    EXPECT_FALSE (child.output.contains ("killing thread by force")) << child.output;
}

INSTANTIATE_TEST_SUITE_P (Formats, HostHeldPreloadUnload, ::testing::Values (BundleFormat::vst3, BundleFormat::lv2), printFormat);
