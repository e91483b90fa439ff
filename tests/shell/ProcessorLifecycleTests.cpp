// Construction and destruction of whole processors: the graph and parameters they build, the
// managers they hand out, the background work that starts only once they are complete and is
// stopped before anything goes, and the missing-support-folder issue.
#include "ProcessorTestHost.h"

#include "audio/graph/ZRTAudioGraphManager.h"
#include "audio/graph/ZRTNodeHandler_Parameters.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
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

#include <cstdlib>
#include <optional>
#include "support/ScopedEnvironment.h"

namespace
{
using namespace pellix::test;
using Graph = QuorvelAudio::AudioProcessorGraph;


TEST (ProcessorConstruction, StartsWithTheDocumentedState)
{
    ScopedEnvironment offline ("PELLIX_API_URL", std::string());
    PellixAudioProcessor processor;
    ZRTProcessorInterface& access = processor;

    EXPECT_EQ (access.getProcessor(), &processor);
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

    for (auto* manager : std::initializer_list<const void*> { access.getProcessorSettings(), access.getActionableIssueManager(),
                                                              access.getAudioGraphManagerInterface(), access.getGlobalInfo(),
                                                              access.getMessageManagerInterface(), access.getParameterManagerInterface(),
                                                              access.getPresetManagerInterface(), access.getRequestManagerInterface(),
                                                              access.getAnalyticsManagerInterface(), access.getSessionInfo(),
                                                              access.getThreadPoolManagerInterface(), access.getGlobalFormatManager(),
                                                              access.getLogger() })
        EXPECT_NE (manager, nullptr);

    const auto& settings = access.getProcessorSettings()->getSettingsTree();
    EXPECT_EQ (static_cast<int> (settings["OversamplingFactor"]), 0);
    EXPECT_EQ (static_cast<int> (settings["InternalBlockSize"]), 5);
}

TEST (ProcessorConstruction, BuildsTheFiveNodeGraphWithBoundParameters)
{
    PellixAudioProcessor processor;
    auto* graph = processor.getAudioGraphManager();

    ASSERT_EQ (graph->getNumNodes(), 5);
    for (int id = 1; id <= 5; ++id)
        EXPECT_NE (graph->nodeForID (Graph::NodeID { static_cast<juce::uint32> (id) }), nullptr) << id;

    const std::vector<Graph::Connection> expected {
        { { Graph::NodeID { 1 }, 0 }, { Graph::NodeID { 3 }, 0 } },
        { { Graph::NodeID { 1 }, 1 }, { Graph::NodeID { 3 }, 1 } },
        { { Graph::NodeID { 3 }, 0 }, { Graph::NodeID { 4 }, 0 } },
        { { Graph::NodeID { 3 }, 1 }, { Graph::NodeID { 4 }, 1 } },
    };
    EXPECT_EQ (graph->getConnections(), expected);

    auto* effect = graph->getNodeProcessor (3);
    ASSERT_NE (effect, nullptr);
    EXPECT_EQ (effect->mNodeState.getType().toString(), "ZRTPellixNode_Main");
    for (int id : { 1, 2, 4, 5 })
        EXPECT_EQ (graph->getNodeProcessor (id), nullptr);

    auto& parameters = processor.getParameters();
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
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);
        PellixAudioProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        for (int index = 0; index < processor.getParameters().size(); ++index)
        {
            const auto identifier = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index])->paramID;
            EXPECT_TRUE (identifier.startsWith ("ZRTPellixNode_Main_"));
            const auto expected = c.reversed ? ZRTProcessorOverrides::toAAXParameterID (identifier) : identifier;
            EXPECT_EQ (processor.getParameterID (index), expected);
        }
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

    first.getParameters()[2]->setValueNotifyingHost (0.123f);
    EXPECT_NE (second.getParameters()[2]->getValue(), 0.123f);

    first.getProcessorSettings()->setOversamplingStages (2);
    EXPECT_EQ (second.getProcessorSettings()->getOversamplingStages(), 0);
}

// A root folder that cannot exist (its parent is a file) raises exactly one disk-access issue;
// construction completes.
TEST (ProcessorConstruction, MissingSupportFolderRaisesOneDiskAccessIssue)
{
    TemporarySupportFolder folder;
    const auto blocker = folder.getRoot().getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    ScopedEnvironment root ("PELLIX_SUPPORT_DIR", blocker.getChildFile ("Quorvel").getFullPathName().toStdString());

    PellixAudioProcessor processor;
    auto* issues = processor.getActionableIssueManager();
    ASSERT_EQ (issues->getNumIssues(), 1);
    EXPECT_NE (dynamic_cast<ZRTIssues::NoDiskAccess*> (issues->getAllIssues().front().get()), nullptr);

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
    EXPECT_TRUE (folder.getRoot().getChildFile ("Pellix").isDirectory());
}

//==============================================================================
// Fifty processors in a row, every fifth while a slow local server holds its health check:
// each one's check reaches the server (so background work runs after construction), and
// destruction stops it without leaving anything behind.
TEST (ProcessorLifecycleThreads, FiftyProcessorsWithHealthChecksInFlight)
{
    LocalHttpServer server;
    auto slow = ScriptedResponse::withStatus (200, "{}");
    slow.delayBeforeHeadersMs = 1500;
    server.setRoute ("/api/v1/health", slow);
    ScopedEnvironment api ("PELLIX_API_URL", server.baseUrl());

    std::size_t expectedRequests = 0;

    for (int i = 0; i < 50; ++i)
    {
        auto processor = std::make_unique<PellixAudioProcessor>();
        EXPECT_TRUE (processor->isBackgroundWorkRunning());

        if (i % 5 == 0)
        {
            ++expectedRequests;
            ASSERT_TRUE (server.waitForRequestCount (expectedRequests, 20000)) << "health check of processor " << i;
            auto* pools = dynamic_cast<ZRTThreadPoolManager*> (processor->getThreadPoolManagerInterface());
            ASSERT_NE (pools, nullptr);
            EXPECT_GE (pools->getNumRecordedJobs(), 1);
        }
        else
        {
            processor->prepareToPlay (48000.0, 128);
            juce::AudioBuffer<float> block (2, 128);
            block.clear();
            processLikeAWrapper (*processor, block);
        }

        processor.reset(); // must not wait for the answer
        pumpMessagesFor (1);
    }

    EXPECT_GE (server.requestCount(), expectedRequests);
    for (const auto& request : server.requestsTo ("/api/v1/health"))
        EXPECT_EQ (request.method, "GET");
}

TEST (ProcessorLifecycleThreads, OfflineHealthCheckSendsNothing)
{
    LocalHttpServer server;
    ScopedEnvironment api ("PELLIX_API_URL", std::string());

    for (int i = 0; i < 3; ++i)
    {
        PellixAudioProcessor processor;
        pumpMessagesFor (20);
    }

    EXPECT_EQ (server.requestCount(), 0u);
}
} // namespace
