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
    const juce::ScopedLock sl (mQueueLock);
    mQueue.clear();
}

void ZRTActionableIssueManager::_post (const juce::String& name)
{
    if (auto* messages = mProcessorInterface != nullptr ? mProcessorInterface->getMessageManagerInterface() : nullptr)
        messages->postMessage (name, {}, {}, {}, {});
}

void ZRTActionableIssueManager::_postChangeMessage (bool showPopup)
{
    _post (QUEUE_CHANGED_MESSAGE);

    if (showPopup)
        _post (SHOW_POPUP_MESSAGE);
}

int ZRTActionableIssueManager::_indexOfIdentity (const std::string& identity) const
{
    for (size_t i = 0; i < mQueue.size(); ++i)
        if (mQueue[i].identity == identity)
            return (int) i;

    return -1;
}

int ZRTActionableIssueManager::_indexOf (const ZRTIssues::IssueBase* issue) const
{
    if (issue == nullptr)
        return -1;

    for (size_t i = 0; i < mQueue.size(); ++i)
        if (mQueue[i].issue.get() == issue)
            return (int) i;

    // An equal issue built by someone else. Identifying strings are fixed at construction, so
    // asking the issue for it does not change it.
    return _indexOfIdentity (const_cast<ZRTIssues::IssueBase*> (issue)->getUniqueHashableString());
}

void ZRTActionableIssueManager::addActionableIssue (std::shared_ptr<ZRTIssues::IssueBase> issue, bool showPopup, bool postChange)
{
    if (issue == nullptr)
        return;

    const bool unskippable = issue->isUnskippable();
    const juce::ScopedLock sl (mQueueLock);
    auto identity = issue->getUniqueHashableString();

    if (_indexOfIdentity (identity) >= 0)
    {
        if (showPopup)
            _post (SHOW_POPUP_MESSAGE);

        return;
    }

    std::optional<std::string> previouslyActive;

    if (! mQueue.empty())
        previouslyActive = mQueue[mActivePosition].identity;

    issue->mHash = std::hash<std::string> {} (identity);

    size_t insertAt = mQueue.empty() ? 0 : mActivePosition + 1;
    mQueue.insert (mQueue.begin() + (std::ptrdiff_t) insertAt, Entry { issue, identity, unskippable });

    if (showPopup && (unskippable || ! hasAnyUnskippableIssues()))
    {
        mActivePosition = insertAt;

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
        const auto index = previouslyActive ? _indexOfIdentity (*previouslyActive) : -1;
        mActivePosition = index >= 0 ? (size_t) index : insertAt;
    }

    if (postChange)
        _postChangeMessage (showPopup);
}

void ZRTActionableIssueManager::popActionableIssue (std::shared_ptr<const ZRTIssues::IssueBase> issue)
{
    const juce::ScopedLock sl (mQueueLock);

    if (mQueue.empty())
        return;

    auto found = _indexOf (issue.get());

    if (found < 0)
        return;

    if ((size_t) found == mActivePosition)
    {
        // This posts a change; listeners on the message thread may edit the queue meanwhile.
        const auto identity = mQueue[(size_t) found].identity;
        incrementActiveIssue (false);
        found = _indexOfIdentity (identity);

        if (found < 0 || mQueue.empty())
            return;
    }

    const auto remembered = mQueue[mActivePosition].identity;
    mQueue.erase (mQueue.begin() + found);

    if (mQueue.empty())
    {
        mActivePosition = 0;
    }
    else if (hasAnyUnskippableIssues())
    {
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

    _postChangeMessage (false);
}

void ZRTActionableIssueManager::setActiveIssue (std::shared_ptr<ZRTIssues::IssueBase> issue)
{
    const juce::ScopedLock sl (mQueueLock);
    const auto found = _indexOf (issue.get());

    if (found < 0)
        return;

    mActivePosition = (size_t) found;
    _postChangeMessage (false);
}

void ZRTActionableIssueManager::incrementActiveIssue (bool backwards)
{
    {
        const juce::ScopedLock sl (mQueueLock);

        if (mQueue.empty())
            return;

        const auto size = mQueue.size();
        mActivePosition = backwards ? (mActivePosition + size - 1) % size : (mActivePosition + 1) % size;
    }

    _postChangeMessage (false);
}

std::shared_ptr<ZRTIssues::IssueBase> ZRTActionableIssueManager::getActiveIssue()
{
    const juce::ScopedLock sl (mQueueLock);
    return mQueue.empty() ? nullptr : mQueue[mActivePosition].issue;
}

bool ZRTActionableIssueManager::containsIssue (std::shared_ptr<ZRTIssues::IssueBase> issue)
{
    const juce::ScopedLock sl (mQueueLock);

    for (const auto& entry : mQueue)
        if (entry.issue == issue)
            return true;

    return false;
}

bool ZRTActionableIssueManager::hasIssuesInQueue()
{
    const juce::ScopedLock sl (mQueueLock);
    return ! mQueue.empty();
}

std::vector<std::shared_ptr<ZRTIssues::IssueBase>> ZRTActionableIssueManager::getAllIssues()
{
    const juce::ScopedLock sl (mQueueLock);
    std::vector<std::shared_ptr<ZRTIssues::IssueBase>> issues;
    issues.reserve (mQueue.size());

    for (const auto& entry : mQueue)
        issues.push_back (entry.issue);

    return issues;
}

int ZRTActionableIssueManager::getNumIssues()
{
    const juce::ScopedLock sl (mQueueLock);
    return (int) mQueue.size();
}

int ZRTActionableIssueManager::getActiveIssuePosition()
{
    const juce::ScopedLock sl (mQueueLock);
    return mQueue.empty() ? 0 : (int) mActivePosition + 1;
}

bool ZRTActionableIssueManager::shouldShowOnEditorConstruction()
{
    const juce::ScopedLock sl (mQueueLock);

    for (const auto& entry : mQueue)
        if (entry.unskippable || entry.issue->shouldShowOnEditorConstruction())
            return true;

    return false;
}

void ZRTActionableIssueManager::editorDestroyed()
{
    const juce::ScopedLock sl (mQueueLock);
    std::vector<std::shared_ptr<ZRTIssues::IssueBase>> questions;

    for (const auto& entry : mQueue)
        if (dynamic_cast<ZRTIssues::YesNo*> (entry.issue.get()) != nullptr)
            questions.push_back (entry.issue);

    for (const auto& question : questions)
        popActionableIssue (question);
}

bool ZRTActionableIssueManager::hasAnyUnskippableIssues() const
{
    const juce::ScopedLock sl (mQueueLock);

    for (const auto& entry : mQueue)
        if (entry.unskippable)
            return true;

    return false;
}
