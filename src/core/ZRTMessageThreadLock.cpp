#include "core/ZRTMessageThreadLock.h"

#include "core/ZRTLogger.h"

namespace
{
/** Carries a released lock to the message thread and frees it there. Delivered after the
    message that held the message thread still (one thread, first in, first out), it runs once
    that message has stopped touching the lock; left undelivered at shutdown, it is freed with
    the queue, when no message runs any more. */
class ReleasedLockDisposal final : public juce::MessageManager::MessageBase
{
public:
    explicit ReleasedLockDisposal (std::unique_ptr<juce::MessageManager::Lock> lock) noexcept
        : mLock (std::move (lock))
    {
    }

    void messageCallback() override {}

    /** Gives the lock up without freeing it. */
    void keepForever() noexcept { [[maybe_unused]] auto* kept = mLock.release(); }

private:
    std::unique_ptr<juce::MessageManager::Lock> mLock;
};
} // namespace

ZRTMessageThreadLock::ZRTMessageThreadLock()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager())
        return;

    mLock = std::make_unique<juce::MessageManager::Lock>();
    mLock->enter();
}

ZRTMessageThreadLock::~ZRTMessageThreadLock()
{
    if (mLock == nullptr)
        return;

    mLock->exit();

    const juce::ReferenceCountedObjectPtr<ReleasedLockDisposal> disposal = new ReleasedLockDisposal (std::move (mLock));

    if (! disposal->post())
    {
        disposal->keepForever();
        ZRTLogger::writeToLogStatic ("The message thread takes no more messages: a released message-thread lock is kept "
                                     "for the rest of the process",
                                     ZRTLogLevel::Info);
    }
}
