#include "support/CoreServicesHarness.h"

#include "core/ZRTFolderManager.h"

namespace pellix::test
{
CoreServicesHarness::CoreServicesHarness() : CoreServicesHarness (Options {}) {}

CoreServicesHarness::CoreServicesHarness (Options options)
{
    ZRTFolderManager::verifyReadWriteAccess (ZRTFolderManager::getAppFolder());

    mGlobalInfo = std::make_unique<ZRTGlobalInfo> (this);

    if (options.createLogger)
        mLogger = std::make_unique<ZRTLogger> (this);

    if (options.createThreadPoolManager)
        mThreadPoolManager = std::make_unique<ZRTThreadPoolManager> (this);

    mMessageManager = std::make_unique<ZRTMessageManager> (this);

    // As the processor does once it is complete; built off the message thread, other threads'
    // settings changes would wait for this for good.
    mGlobalInfo->constructionFinished();
}

CoreServicesHarness::~CoreServicesHarness()
{
    if (mThreadPoolManager != nullptr)
        mThreadPoolManager->stopAllJobs();

    mThreadPoolManager.reset();
    mLogger.reset();
    mMessageManager.reset();
    mGlobalInfo.reset();
}

ZRTLoggerStream CoreServicesHarness::getLogStream()
{
    if (mLogger == nullptr)
        mLogger = std::make_unique<ZRTLogger> (this);

    return ZRTLoggerStream (mLogger.get());
}
} // namespace pellix::test
