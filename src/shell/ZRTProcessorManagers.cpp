/*
 * Builds, owns and tears down the managers of one plug-in instance, and answers the processor
 * interface's getters with them. The constructor creates them in order, each handed this object,
 * so a manager can reach those built before it; the getters return null for any not yet built. No
 * background work starts there. Two atomic flags make startBackgroundWork start work at most once
 * and never after stopBackgroundWork. The destructor closes the analytics session, stops the jobs,
 * and then destroys the managers one by one in a fixed order.
 */
#include "shell/ZRTProcessorManagers.h"

#include "audio/graph/ZRTAudioGraphManager.h"
#include "core/ZRTFolderManager.h"
#include "core/ZRTGlobalInfo.h"
#include "core/ZRTLogger.h"
#include "core/ZRTLoggerStream.h"
#include "core/ZRTMessageManager.h"
#include "core/ZRTThreadPoolManager.h"
#include "parameters/ZRTModulationManager.h"
#include "parameters/ZRTParameterManager.h"
#include "parameters/ZRTSessionInfo.h"
#include "services/ZRTIssueNoDiskAccess.h"
#include "services/ZRTPingTestRequest.h"
#include "services/ZRTRequestManager.h"
#include "shell/ZRTProcessorSettings.h"
#include "shell/samples/ZRTGlobalFormatManager.h"
#include "services/ZRTActionableIssueManager.h"
#include "services/ZRTAnalyticsManager.h"
#include "presets/ZRTPresetManager.h"

ZRTProcessorManagers::ZRTProcessorManagers()
    : ZRTProcessorOverrides (getDefaultBusesProperties())
{
    // The application folder is made on a first run; a problem with its rights is logged (and
    // repaired where possible) but never stops the instance.
    ZRTFolderManager::verifyReadWriteAccess (ZRTFolderManager::getAppFolder());

    mProcessorSettings = std::make_unique<ZRTProcessorSettings> (this);
    mGlobalInfo = std::make_unique<ZRTGlobalInfo> (this);
    mSessionInfo = std::make_unique<ZRTSessionInfo> (this);
    mActionableIssueManager = std::make_unique<ZRTActionableIssueManager> (this);
    mLogger = std::make_unique<ZRTLogger> (this); // replaces one made early by getLogStream
    mThreadPoolManager = std::make_unique<ZRTThreadPoolManager> (this);
    mMessageManager = std::make_unique<ZRTMessageManager> (this);
    mRequestManager = std::make_unique<ZRTRequestManager> (this);
    mAudioGraphManager = std::make_unique<ZRTAudioGraphManager> (this);

    mParameterManager = std::make_unique<ZRTParameterManager> (this);
    // Parameters are registered on the processor here, so the preset and modulation managers built
    // below are created with the parameters already in place.
    mParameterManager->buildParameters (*this);

    mPresetManager = std::make_unique<ZRTPresetManager> (this);
    mModulationManager = std::make_unique<ZRTModulationManager> (this);
    mGlobalFormatManager = std::make_unique<ZRTGlobalFormatManager>();
    mAnalyticsManager = std::make_unique<ZRTAnalyticsManager> (this);

    const auto root = ZRTFolderManager::getRootFolder();

    // An empty path or a root folder that does not exist raises the no-disk-access issue; the
    // instance still finishes construction.
    if (root.getFullPathName().isEmpty() || ! root.exists())
        mActionableIssueManager->addActionableIssue (std::make_shared<ZRTIssues::NoDiskAccess> (this), true, true);
}

ZRTProcessorManagers::~ZRTProcessorManagers()
{
    // The session funnel is closed first, while the analytics manager and everything it may use
    // still exist.
    if (mAnalyticsManager != nullptr)
        mAnalyticsManager->completeSessionFunnel (ZRTFunnelCompletion::ProductExit);

    // Normally already done by the most derived destructor; repeated here so that no job can
    // outlive the managers it uses even if a derived class forgot.
    stopBackgroundWork();

    // The resets follow the reverse of the declaration order, the same order the implicit member
    // destruction would use: the format manager and the thread pool go first, the global settings
    // last.
    mGlobalFormatManager.reset();
    mThreadPoolManager.reset();
    mAnalyticsManager.reset();
    mRequestManager.reset();
    mSessionInfo.reset();
    mModulationManager.reset();
    mParameterManager.reset();
    mActionableIssueManager.reset();
    mAudioGraphManager.reset();
    mPresetManager.reset();
    mLogger.reset();
    mProcessorSettings.reset();
    mMessageManager.reset();
    mGlobalInfo.reset();
}

void ZRTProcessorManagers::startBackgroundWork()
{
    // The processor is complete: nothing wires itself to the settings any more, and the changes
    // other threads made to them meanwhile may now reach the message thread.
    mGlobalInfo->constructionFinished();

    // constructionFinished above runs on every call, but only the first call before any stop sends
    // the work. exchange sets the started flag and returns its old value, and a stop blocks the
    // work for good.
    if (mBackgroundWorkStopped.load() || mBackgroundWorkStarted.exchange (true))
        return;

    mRequestManager->processRequest (std::make_shared<ZRTPingTestRequest> (this));
    mAnalyticsManager->sendKeptEvents();
}

void ZRTProcessorManagers::stopBackgroundWork()
{
    // The flag is set before the jobs are stopped, so isBackgroundWorkRunning already reports
    // false to any job still asking.
    mBackgroundWorkStopped = true;

    // With no pool the call does nothing more than set the flag.
    if (mThreadPoolManager != nullptr)
        mThreadPoolManager->stopAllJobs();
}

juce::AudioProcessor* ZRTProcessorManagers::getProcessor() { return this; }
ZRTProcessorSettings* ZRTProcessorManagers::getProcessorSettings() { return mProcessorSettings.get(); }
ZRTActionableIssueManagerInterface* ZRTProcessorManagers::getActionableIssueManager() { return mActionableIssueManager.get(); }

ZRTAudioGraphManagerInterface* ZRTProcessorManagers::getAudioGraphManagerInterface()
{
    return mAudioGraphManager != nullptr ? static_cast<ZRTAudioGraphManagerInterface*> (mAudioGraphManager.get()) : nullptr;
}

ZRTGlobalInfoInterface* ZRTProcessorManagers::getGlobalInfo() { return mGlobalInfo.get(); }
ZRTMessageManagerInterface* ZRTProcessorManagers::getMessageManagerInterface() { return mMessageManager.get(); }
ZRTModulationManager* ZRTProcessorManagers::getModulationManager() { return mModulationManager.get(); }
ZRTParameterManagerInterface* ZRTProcessorManagers::getParameterManagerInterface() { return mParameterManager.get(); }
ZRTPresetManagerInterface* ZRTProcessorManagers::getPresetManagerInterface() { return mPresetManager.get(); }
ZRTRequestManagerInterface* ZRTProcessorManagers::getRequestManagerInterface() { return mRequestManager.get(); }
ZRTAnalyticsManagerInterface* ZRTProcessorManagers::getAnalyticsManagerInterface() { return mAnalyticsManager.get(); }
ZRTSessionInfo* ZRTProcessorManagers::getSessionInfo() { return mSessionInfo.get(); }
ZRTThreadPoolManagerInterface* ZRTProcessorManagers::getThreadPoolManagerInterface() { return mThreadPoolManager.get(); }
ZRTGlobalFormatManager* ZRTProcessorManagers::getGlobalFormatManager() { return mGlobalFormatManager.get(); }
ZRTLogger* ZRTProcessorManagers::getLogger() { return mLogger.get(); }

ZRTLoggerStream ZRTProcessorManagers::getLogStream()
{
    // A stream taken before the constructor builds its logger gets one made here, so the pointer
    // handed to the stream is never null.
    if (mLogger == nullptr)
        mLogger = std::make_unique<ZRTLogger> (this);

    return ZRTLoggerStream (mLogger.get());
}
