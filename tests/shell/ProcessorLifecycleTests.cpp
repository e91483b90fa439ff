// Construction and destruction of whole processors: the graph and parameters they build, the
// managers they hand out, the background work that starts only once they are complete and is
// stopped before anything goes, and the missing-support-folder issue.
#include "ProcessorTestHost.h"

#include "audio/graph/ZRTAudioGraphManager.h"
#include "audio/graph/ZRTPellixNodeInfo.h"
#include "audio/graph/ZRTNodeHandler_Parameters.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "core/ZRTGlobalInfo.h"
#include "core/ZRTThreadPoolManager.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "parameters/ZRTParameters.h"
#include "parameters/ZRTSessionInfo.h"
#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTIssueNoDiskAccess.h"
#include "services/ZRTRequestManager.h"
#include "support/LocalHttpServer.h"
#include "support/MessagePump.h"
#include "support/TestSupportFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>
#include "support/ScopedEnvironment.h"

namespace
{
using namespace pellix::test;
using Graph = QuorvelAudio::AudioProcessorGraph;


TEST (ProcessorConstruction, StartsWithTheDocumentedState)
{
    // An empty PELLIX_API_URL keeps the processor's health check from sending anything (see
    // OfflineHealthCheckSendsNothing), so construction here does not depend on a server being
    // reachable.
    ScopedEnvironment offline ("PELLIX_API_URL", std::string());
    PellixAudioProcessor processor;
    // The getters are read through the ZRTProcessorInterface reference, which checks what the
    // processor offers through that interface rather than through its own class.
    ZRTProcessorInterface& access = processor;

    EXPECT_EQ (access.getProcessor(), &processor);
    // 120 is the tempo reported before any play head has been read.
    EXPECT_EQ (access.getLastBPM(), 120.0f);
    EXPECT_FALSE (access.didTimelineJustSkip());
    EXPECT_EQ (access.getCurrentCPUUsage(), 0.0f);
    EXPECT_EQ (processor.getName(), "Pellix");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "None");
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_NE (dynamic_cast<juce::VST3ClientExtensions*> (&processor), nullptr);

    // Each manager is converted to const void* so that pointers of unrelated types fit in one
    // list; the loop only checks that each one is non-null.
    for (auto* manager : std::initializer_list<const void*> { access.getProcessorSettings(), access.getActionableIssueManager(),
                                                              access.getAudioGraphManagerInterface(), access.getGlobalInfo(),
                                                              access.getMessageManagerInterface(), access.getParameterManagerInterface(),
                                                              access.getPresetManagerInterface(), access.getRequestManagerInterface(),
                                                              access.getAnalyticsManagerInterface(), access.getSessionInfo(),
                                                              access.getThreadPoolManagerInterface(), access.getGlobalFormatManager(),
                                                              access.getLogger() })
        EXPECT_NE (manager, nullptr);

    // The settings tree holds plain integers; 0 oversampling stages matches the second instance's
    // getOversamplingStages() in TwoInstancesKeepTheirOwnState.
    const auto& settings = access.getProcessorSettings()->getSettingsTree();
    EXPECT_EQ (static_cast<int> (settings["OversamplingFactor"]), 0);
    EXPECT_EQ (static_cast<int> (settings["InternalBlockSize"]), 5);
}

TEST (ProcessorConstruction, BuildsTheFiveNodeGraphWithBoundParameters)
{
    PellixAudioProcessor processor;
    auto* graph = processor.getAudioGraphManager();

    // Node IDs run from 1 to 5 with no gaps, and each one is looked up in turn.
    ASSERT_EQ (graph->getNumNodes(), 5);
    for (int id = 1; id <= 5; ++id)
        EXPECT_NE (graph->nodeForID (Graph::NodeID { static_cast<juce::uint32> (id) }), nullptr) << id;

    // Input channels 0 and 1 of node 1 feed node 3, and node 3 feeds node 4; nodes 2 and 5 have no
    // connections. The vector comparison is order-sensitive, so getConnections must list them in
    // exactly this order.
    const std::vector<Graph::Connection> expected {
        { { Graph::NodeID { 1 }, 0 }, { Graph::NodeID { 3 }, 0 } },
        { { Graph::NodeID { 1 }, 1 }, { Graph::NodeID { 3 }, 1 } },
        { { Graph::NodeID { 3 }, 0 }, { Graph::NodeID { 4 }, 0 } },
        { { Graph::NodeID { 3 }, 1 }, { Graph::NodeID { 4 }, 1 } },
    };
    EXPECT_EQ (graph->getConnections(), expected);

    // Only node 3 carries a node processor, the effect with the "ZRTPellixNode_Main" state; the
    // other four IDs return null.
    auto* effect = graph->getNodeProcessor (3);
    ASSERT_NE (effect, nullptr);
    EXPECT_EQ (effect->mNodeState.getType().toString(), "ZRTPellixNode_Main");
    for (int id : { 1, 2, 4, 5 })
        EXPECT_EQ (graph->getNodeProcessor (id), nullptr);

    auto& parameters = processor.getParameters();
    // All eleven parameters have three views: the manager's lookup by ID, the processor's
    // parameter list at the same index, and the effect's handler slot. Each must point to one and
    // the same object.
    ASSERT_EQ (parameters.size(), 11);
    for (int index = 0; index < 11; ++index)
    {
        auto* parameter = processor.getParameterManagerInterface()->getParameterForID (index);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (parameter), parameters[index]);
        EXPECT_EQ (effect->mParameterHandler->getParameter (index), parameter) << "slot " << index;
    }
}

TEST (ProcessorConstruction, ParameterIdentifiersAreReversedOnlyForAAX)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType wrapper;
        bool reversed;
    };

    for (const auto& c : { Case { juce::AudioProcessor::wrapperType_VST3, false },
                           Case { juce::AudioProcessor::wrapperType_AAX, true },
                           Case { juce::AudioProcessor::wrapperType_Undefined, false } })
    {
        // setTypeOfNextNewPlugin is static state that the next AudioProcessor constructor reads.
        // It is reset to Undefined straight after construction so that later processors, in this
        // test or any other, are built as undefined.
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);
        PellixAudioProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        for (int index = 0; index < processor.getParameters().size(); ++index)
        {
            // Every parameter derives from AudioProcessorParameterWithID, so the cast is not
            // checked for null.
            const auto identifier = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index])->paramID;
            EXPECT_TRUE (identifier.startsWith ("ZRTPellixNode_Main_"));
            // Under AAX the host-facing ID is the reversed, 31-character form that the
            // AAXParameterID table in the parts tests pins down. Every other wrapper sees the
            // identifier unchanged.
            const auto expected = c.reversed ? ZRTProcessorOverrides::toAAXParameterID (identifier) : identifier;
            EXPECT_EQ (processor.getParameterID (index), expected);
        }
        // Indices outside the 11 parameters, above or below, come back as the index written in
        // decimal.
        EXPECT_EQ (processor.getParameterID (11), "11");
        EXPECT_EQ (processor.getParameterID (-4), "-4");
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    }
}

TEST (ProcessorConstruction, TwoInstancesKeepTheirOwnState)
{
    PellixAudioProcessor first, second;
    EXPECT_NE (first.getSessionInfo(), second.getSessionInfo());
    EXPECT_NE (first.getSessionInfo()->getSessionID(), second.getSessionInfo()->getSessionID());

    // A value set on one instance's parameter 2 must not show up on the other instance.
    first.getParameters()[2]->setValueNotifyingHost (0.123f);
    EXPECT_NE (second.getParameters()[2]->getValue(), 0.123f);

    // Two stages on the first instance leave the second at its default of 0.
    first.getProcessorSettings()->setOversamplingStages (2);
    EXPECT_EQ (second.getProcessorSettings()->getOversamplingStages(), 0);
}

// A root folder that cannot exist (its parent is a file) raises exactly one disk-access issue;
// construction completes.
TEST (ProcessorConstruction, MissingSupportFolderRaisesOneDiskAccessIssue)
{
    TemporarySupportFolder folder;
    // The blocker is a plain file, so any path beneath it, such as the "Quorvel" child given as
    // the support root, cannot be created as a folder.
    const auto blocker = folder.getRoot().getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    ScopedEnvironment root ("PELLIX_SUPPORT_DIR", blocker.getChildFile ("Quorvel").getFullPathName().toStdString());

    PellixAudioProcessor processor;
    auto* issues = processor.getActionableIssueManager();
    // ASSERT stops the test here if the count is wrong, so front() below is never called on an
    // empty list.
    ASSERT_EQ (issues->getNumIssues(), 1);
    EXPECT_NE (dynamic_cast<ZRTIssues::NoDiskAccess*> (issues->getAllIssues().front().get()), nullptr);

    // Even with the issue raised, the processor must still prepare and process a silent block
    // without failing.
    processor.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    processLikeAWrapper (processor, block);
}

TEST (ProcessorConstruction, WithAWritableFolderThereIsNoIssue)
{
    TemporarySupportFolder folder;
    PellixAudioProcessor processor;
    EXPECT_EQ (processor.getActionableIssueManager()->getNumIssues(), 0);
    // Construction creates a "Pellix" folder under the temporary support root.
    EXPECT_TRUE (folder.getRoot().getChildFile ("Pellix").isDirectory());
}

//==============================================================================
// Fifty processors in a row, every fifth while a slow local server holds its health check:
// each one's check reaches the server (so background work runs after construction), and
// destruction stops it without leaving anything behind.
TEST (ProcessorLifecycleThreads, FiftyProcessorsWithHealthChecksInFlight)
{
    LocalHttpServer server;
    // The health route waits 1500 ms before sending headers, so a request is still in flight when
    // its processor is destroyed.
    auto slow = ScriptedResponse::withStatus (200, "{}");
    slow.delayBeforeHeadersMs = 1500;
    server.setRoute ("/api/v1/health", slow);
    ScopedEnvironment api ("PELLIX_API_URL", server.baseUrl());

    // Only every fifth processor waits for its request, so this counts what the server must have
    // seen by each wait.
    std::size_t expectedRequests = 0;

    for (int i = 0; i < 50; ++i)
    {
        auto processor = std::make_unique<PellixAudioProcessor>();
        EXPECT_TRUE (processor->isBackgroundWorkRunning());

        if (i % 5 == 0)
        {
            ++expectedRequests;
            // Requests from earlier processors accumulate on the server, so the wait is for the
            // running total, with a limit of 20000 ms.
            ASSERT_TRUE (server.waitForRequestCount (expectedRequests, 20000)) << "health check of processor " << i;
            auto* pools = dynamic_cast<ZRTThreadPoolManager*> (processor->getThreadPoolManagerInterface());
            ASSERT_NE (pools, nullptr);
            // The pool manager has recorded at least one job, the background work that sent the
            // check.
            EXPECT_GE (pools->getNumRecordedJobs(), 1);
        }
        else
        {
            // Processors that do not wait for their check run a block of audio instead, so
            // destruction also follows processing.
            processor->prepareToPlay (48000.0, 128);
            juce::AudioBuffer<float> block (2, 128);
            block.clear();
            processLikeAWrapper (*processor, block);
        }

        processor.reset(); // must not wait for the answer
        // Messages posted during destruction are pumped before the next processor is built.
        pumpMessagesFor (1);
    }

    // GE rather than EQ, because processors that were not waited on may also have reached the
    // server.
    EXPECT_GE (server.requestCount(), expectedRequests);
    for (const auto& request : server.requestsTo ("/api/v1/health"))
        EXPECT_EQ (request.method, "GET");
}

// Hosts build instances on threads of their own while the framework's message thread runs
// beside them. Each round builds a processor on such a thread over a settings file that lacks
// every default, the message thread pumping meanwhile; what construction writes (the settings'
// defaults, the effect's reset defaults, the logger's level) must all reach the tree and the file,
// and no other thread may change the tree while the constructor wires listeners to it.
TEST (ProcessorLifecycleThreads, BuiltOnAHostThreadKeepsWhatConstructionWrites)
{
    using namespace ZRTGlobalInfoDefines;
    TemporarySupportFolder folder;
    ScopedEnvironment offline ("PELLIX_API_URL", std::string());
    // The settings path is read once; every round deletes this file and checks it again.
    const auto file = ZRTGlobalInfo::getSettingsFilePath();

    // Each key with the text it must hold after construction. The scale factor counts only when
    // the file already held it, since construction itself does not write it.
    const std::pair<juce::Identifier, juce::String> written[] = {
        { TOOLTIP_STATE, "1" },
        { FRAME_RATE_INDEX, "2" },
        { CRASH_LOG, "0" },
        { ENABLE_OPEN_GL, "0" },
        { ZRTPellixNodeInfo::NodeStartResetSetting, "0" },
        { ZRTPellixNodeInfo::NodeStopResetSetting, "1" },
        { LOG_LEVEL, "2" },
        { EDITOR_SCALE_FACTOR, "1.25" }, // the user's, when the file has it
    };

    struct Case
    {
        const char* name;
        juce::AudioProcessor::WrapperType wrapper;
        // The file then holds nothing but EDITOR_SCALE_FACTOR="1.25".
        bool fileWithAUserKey; // otherwise no file at all
        bool destroyedOnAHostThread;
    };

    // The standalone's test audio listens to the settings too.
    const Case cases[] = {
        { "VST3, no file", juce::AudioProcessor::wrapperType_VST3, false, true },
        { "VST3, a user key", juce::AudioProcessor::wrapperType_VST3, true, false },
        { "standalone, a user key", juce::AudioProcessor::wrapperType_Standalone, true, true },
    };

    // Compares each property's text form, so a value stored as a number still matches "1" or
    // "1.25". Keys other than the scale factor are always required.
    const auto holdsAll = [&] (const juce::ValueTree& tree, bool withUserKey)
    {
        for (const auto& [key, text] : written)
            if ((key != EDITOR_SCALE_FACTOR || withUserKey) && tree.getProperty (key).toString() != text)
                return false;

        return true;
    };

    // Returns false while the file is missing or not valid XML, so the pumping loop keeps waiting.
    const auto fileHoldsAll = [&] (bool withUserKey)
    {
        const auto xml = juce::XmlDocument::parse (file);
        return xml != nullptr && holdsAll (juce::ValueTree::fromXml (*xml), withUserKey);
    };

    // The 30 rounds cycle through the three cases by round % 3, ten rounds each.
    for (int round = 0; round < 30; ++round)
    {
        const auto& c = cases[static_cast<size_t> (round) % std::size (cases)];
        SCOPED_TRACE (juce::String (c.name) + ", round " + juce::String (round));

        // Deleting the file means each round starts without anything an earlier round wrote.
        file.deleteFile();

        if (c.fileWithAUserKey)
        {
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithText ("<GLOBAL_INFO EDITOR_SCALE_FACTOR=\"1.25\"/>\r\n"));
        }

        std::unique_ptr<PellixAudioProcessor> processor;
        std::atomic<bool> built { false };
        // The constructor runs on its own thread, as a host's would, while this thread plays the
        // message thread.
        std::thread host ([&]
        {
            juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);
            processor = std::make_unique<PellixAudioProcessor>();
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
            built = true;
        });

        // This thread keeps pumping the message queue, for at most 60000 ms, until the host thread
        // flags that construction is done.
        const bool finished = pumpMessagesUntil ([&] { return built.load(); }, 60000);
        // The join comes before ASSERT_TRUE can return early, because destroying a std::thread
        // that is still joinable calls std::terminate.
        host.join(); // a host thread that never finishes leaves the test to its time-out
        ASSERT_TRUE (finished);

        auto* settings = processor->getGlobalInfo();
        // Some writes may arrive later through the message queue, so the tree is polled while
        // pumping rather than checked once. On failure the tree's XML is printed.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return holdsAll (settings->getGlobalValueTree(), c.fileWithAUserKey); }, 30000))
            << settings->getGlobalValueTree().toXmlString();

        if (c.destroyedOnAHostThread)
        {
            // As a host does: the destructor holds the message thread, which must go on running.
            std::atomic<bool> destroyed { false };
            // This thread pumps messages until the destructor, running on the second thread, has
            // finished; the destructor must not wait on a message thread that is stalled.
            std::thread destroyer ([&]
            {
                processor.reset();
                destroyed = true;
            });

            const bool gone = pumpMessagesUntil ([&] { return destroyed.load(); }, 60000);
            destroyer.join();
            ASSERT_TRUE (gone);
        }
        else
        {
            processor.reset();
        }

        // After destruction the file on disk must hold the same values, including the user's scale
        // factor when it had one.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return fileHoldsAll (c.fileWithAUserKey); }, 30000)) << file.loadFileAsString();
    }
}

TEST (ProcessorLifecycleThreads, OfflineHealthCheckSendsNothing)
{
    LocalHttpServer server;
    // The server is never given to the processor, and the API URL is empty, so no health check
    // should send anything anywhere.
    ScopedEnvironment api ("PELLIX_API_URL", std::string());

    for (int i = 0; i < 3; ++i)
    {
        PellixAudioProcessor processor;
        pumpMessagesFor (20);
    }

    // The count stays at zero after three processors, each followed by some message pumping.
    EXPECT_EQ (server.requestCount(), 0u);
}
} // namespace
