/*
 * Keeps a deque of issue entries and an active index, both guarded by mQueueLock. Every change
 * runs its step under the lock, gathering messages and removed entries into an Aftermath, and
 * _post then sends the messages once the lock is released. An issue's identity is taken before
 * locking, so no issue code runs under the lock. After each change _publishLocked packs the count
 * and the 1-based active position into one atomic, which the counting getters read without
 * locking.
 */
#include "services/ZRTActionableIssueManager.h"

#include "core/ZRTMessageManagerInterface.h"
#include "services/ZRTIssueNoDiskAccess.h"
#include "services/ZRTIssueYesNo.h"

#include <functional>
#include <optional>

ZRTActionableIssueManager::ZRTActionableIssueManager (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface)
{
}

ZRTActionableIssueManager::~ZRTActionableIssueManager()
{
    // The entries are swapped into a local declared outside the lock's scope, so they are
    // destroyed only after the lock is released; the published count drops to zero first.
    std::deque<Entry> remaining;
    {
        const juce::ScopedLock sl (mQueueLock);
        remaining.swap (mQueue);
        _publishLocked();
    }
}

std::string ZRTActionableIssueManager::_identityOf (const ZRTIssues::IssueBase& issue)
{
    // Identifying strings are fixed at construction, so asking the issue for it does not change it.
    return const_cast<ZRTIssues::IssueBase&> (issue).getUniqueHashableString();
}

void ZRTActionableIssueManager::_post (const Aftermath& aftermath)
{
    if (aftermath.messages.empty())
        return;

    // With no processor interface or message manager, the messages are dropped.
    if (auto* messages = mProcessorInterface != nullptr ? mProcessorInterface->getMessageManagerInterface() : nullptr)
        for (const auto& name : aftermath.messages)
            messages->postMessage (name, {}, {}, {}, {});
}

void ZRTActionableIssueManager::_addChangeMessages (Aftermath& aftermath, bool showPopup)
{
    aftermath.messages.push_back (QUEUE_CHANGED_MESSAGE);

    if (showPopup)
        aftermath.messages.push_back (SHOW_POPUP_MESSAGE);
}

void ZRTActionableIssueManager::_publishLocked()
{
    const auto count = (std::uint64_t) mQueue.size();
    // Example: five entries with index 2 active publish (5 << 32) | 3.
    const auto position = mQueue.empty() ? std::uint64_t { 0 } : (std::uint64_t) mActivePosition + 1;
    mPublished = (count << 32) | position;
}

int ZRTActionableIssueManager::_indexOfIdentity (const std::string& identity) const
{
    for (size_t i = 0; i < mQueue.size(); ++i)
        if (mQueue[i].identity == identity)
            return (int) i;

    return -1;
}

int ZRTActionableIssueManager::_indexOf (const ZRTIssues::IssueBase* issue, const std::string& identity) const
{
    if (issue == nullptr)
        return -1;

    for (size_t i = 0; i < mQueue.size(); ++i)
        if (mQueue[i].issue.get() == issue)
            return (int) i;

    // An equal issue built by someone else.
    return _indexOfIdentity (identity);
}

bool ZRTActionableIssueManager::_hasAnyUnskippableLocked() const
{
    for (const auto& entry : mQueue)
        if (entry.unskippable)
            return true;

    return false;
}

void ZRTActionableIssueManager::addActionableIssue (std::shared_ptr<ZRTIssues::IssueBase> issue, bool showPopup, bool postChange)
{
    if (issue == nullptr)
        return;

    // Asked before locking: the issue's own code never runs under the queue lock.
    const bool unskippable = issue->isUnskippable();
    auto identity = _identityOf (*issue);
    Aftermath aftermath;

    {
        const juce::ScopedLock sl (mQueueLock);

        // A duplicate is not queued: only the popup is requested, no change message is added, and
        // the passed object gets no hash.
        if (_indexOfIdentity (identity) >= 0)
        {
            if (showPopup)
                aftermath.messages.push_back (SHOW_POPUP_MESSAGE);
        }
        else
        {
            std::optional<std::string> previouslyActive;

            if (! mQueue.empty())
                previouslyActive = mQueue[mActivePosition].identity;

            issue->mHash = std::hash<std::string> {} (identity);

            // A new issue goes right after the active one; with three entries and index 1 active,
            // it is inserted at 2.
            const size_t insertAt = mQueue.empty() ? 0 : mActivePosition + 1;
            mQueue.insert (mQueue.begin() + (std::ptrdiff_t) insertAt, Entry { issue, std::move (identity), unskippable });

            // The queue already holds the new entry here, but a skippable newcomer cannot make
            // this test true, so only earlier unskippable issues block it.
            if (showPopup && (unskippable || ! _hasAnyUnskippableLocked()))
            {
                mActivePosition = insertAt;

                // A queued NoDiskAccess issue, the first one found, takes over the active position
                // from the newcomer.
                for (size_t i = 0; i < mQueue.size(); ++i)
                {
                    if (dynamic_cast<ZRTIssues::NoDiskAccess*> (mQueue[i].issue.get()) != nullptr)
                    {
                        mActivePosition = i;
                        break;
                    }
                }
            }
            else
            {
                // Inserting shifts indexes, so the earlier active issue is found again by
                // identity; on an empty queue the newcomer becomes active.
                const auto index = previouslyActive ? _indexOfIdentity (*previouslyActive) : -1;
                mActivePosition = index >= 0 ? (size_t) index : insertAt;
            }

            _publishLocked();

            // Without postChange, the count is still published, but listeners are not told.
            if (postChange)
                _addChangeMessages (aftermath, showPopup);
        }
    }

    _post (aftermath);
}

void ZRTActionableIssueManager::_popLocked (const ZRTIssues::IssueBase* issue, const std::string& identity, Aftermath& aftermath)
{
    if (mQueue.empty())
        return;

    const auto found = _indexOf (issue, identity);

    if (found < 0)
        return;

    // The active issue goes: the next one becomes active first, with its own change message.
    if ((size_t) found == mActivePosition)
        _incrementLocked (false, aftermath);

    // Taken after any increment: if the removed issue was active and others remain, this is the
    // identity of the issue that follows it.
    const auto remembered = mQueue[mActivePosition].identity;
    // The entry is moved out, so the issue can only be destroyed when the caller's Aftermath goes
    // away after the lock.
    aftermath.removed.push_back (std::move (mQueue[(size_t) found]));
    mQueue.erase (mQueue.begin() + found);

    if (mQueue.empty())
    {
        mActivePosition = 0;
    }
    else if (_hasAnyUnskippableLocked())
    {
        // The last unskippable issue in the queue becomes active, whatever was active before.
        for (size_t i = mQueue.size(); i-- > 0;)
        {
            if (mQueue[i].unskippable)
            {
                mActivePosition = i;
                break;
            }
        }
    }
    else
    {
        const auto index = _indexOfIdentity (remembered);
        mActivePosition = index >= 0 ? (size_t) index : 0;
    }

    _publishLocked();
    // If the active issue was removed, the increment already added a change message, so two are
    // posted.
    _addChangeMessages (aftermath, false);
}

void ZRTActionableIssueManager::popActionableIssue (std::shared_ptr<const ZRTIssues::IssueBase> issue)
{
    if (issue == nullptr)
        return;

    const auto identity = _identityOf (*issue);
    Aftermath aftermath;

    {
        const juce::ScopedLock sl (mQueueLock);
        _popLocked (issue.get(), identity, aftermath);
    }

    _post (aftermath);
}

void ZRTActionableIssueManager::setActiveIssue (std::shared_ptr<ZRTIssues::IssueBase> issue)
{
    if (issue == nullptr)
        return;

    const auto identity = _identityOf (*issue);
    Aftermath aftermath;

    {
        const juce::ScopedLock sl (mQueueLock);
        const auto found = _indexOf (issue.get(), identity);

        // An issue that is not queued changes nothing and posts nothing.
        if (found >= 0)
        {
            mActivePosition = (size_t) found;
            _publishLocked();
            _addChangeMessages (aftermath, false);
        }
    }

    _post (aftermath);
}

void ZRTActionableIssueManager::_incrementLocked (bool backwards, Aftermath& aftermath)
{
    if (mQueue.empty())
        return;

    const auto size = mQueue.size();
    // Adding size before subtracting keeps the unsigned index from underflowing; with four
    // entries, backwards from 0 gives 3.
    mActivePosition = backwards ? (mActivePosition + size - 1) % size : (mActivePosition + 1) % size;
    _publishLocked();
    _addChangeMessages (aftermath, false);
}

void ZRTActionableIssueManager::incrementActiveIssue (bool backwards)
{
    Aftermath aftermath;

    {
        const juce::ScopedLock sl (mQueueLock);
        _incrementLocked (backwards, aftermath);
    }

    _post (aftermath);
}

std::shared_ptr<ZRTIssues::IssueBase> ZRTActionableIssueManager::getActiveIssue()
{
    const juce::ScopedLock sl (mQueueLock);
    // While the queue is not empty, every change keeps mActivePosition below its size.
    return mQueue.empty() ? nullptr : mQueue[mActivePosition].issue;
}

bool ZRTActionableIssueManager::containsIssue (std::shared_ptr<ZRTIssues::IssueBase> issue)
{
    const juce::ScopedLock sl (mQueueLock);

    // Pointers are compared, so an equal issue built separately is not reported as queued.
    for (const auto& entry : mQueue)
        if (entry.issue == issue)
            return true;

    return false;
}

bool ZRTActionableIssueManager::hasIssuesInQueue()
{
    // Goes through the published atomic, so it never takes the lock.
    return getNumIssues() > 0;
}

std::vector<std::shared_ptr<ZRTIssues::IssueBase>> ZRTActionableIssueManager::getAllIssues()
{
    std::vector<std::shared_ptr<ZRTIssues::IssueBase>> issues;
    const juce::ScopedLock sl (mQueueLock);
    issues.reserve (mQueue.size());

    for (const auto& entry : mQueue)
        issues.push_back (entry.issue);

    return issues;
}

int ZRTActionableIssueManager::getNumIssues()
{
    // The count is in the high 32 bits.
    return (int) (mPublished.load() >> 32);
}

int ZRTActionableIssueManager::getActiveIssuePosition()
{
    // The 1-based position is in the low 32 bits; it reads 0 while the queue is empty.
    return (int) (mPublished.load() & 0xffffffffu);
}

bool ZRTActionableIssueManager::shouldShowOnEditorConstruction()
{
    std::vector<Entry> queued;
    {
        const juce::ScopedLock sl (mQueueLock);
        // The entries are copied, each holding its issue, so the issues can be asked after the
        // lock is released.
        queued.assign (mQueue.begin(), mQueue.end());
    }

    // The issues are asked with the lock released.
    for (const auto& entry : queued)
        if (entry.unskippable || entry.issue->shouldShowOnEditorConstruction())
            return true;

    return false;
}

void ZRTActionableIssueManager::editorDestroyed()
{
    Aftermath aftermath;

    {
        const juce::ScopedLock sl (mQueueLock);
        std::vector<Entry> questions;

        // Popping erases entries from mQueue, so the YesNo entries are collected first rather than
        // removed while iterating over it.
        for (const auto& entry : mQueue)
            if (dynamic_cast<ZRTIssues::YesNo*> (entry.issue.get()) != nullptr)
                questions.push_back (entry);

        for (const auto& question : questions)
            _popLocked (question.issue.get(), question.identity, aftermath);
    }

    _post (aftermath);
}

bool ZRTActionableIssueManager::hasAnyUnskippableIssues() const
{
    const juce::ScopedLock sl (mQueueLock);
    return _hasAnyUnskippableLocked();
}
