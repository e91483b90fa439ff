#pragma once

#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTIssueBase.h"
#include "core/ZRTMessageNames.h"
#include "core/ZRTProcessorAccess.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

/** The queue of user-facing issues with its active position.

    Issues are equal when their identifying strings (getUniqueHashableString) are equal; the
    queue never holds two equal issues. An issue added with a popup becomes active unless an
    unskippable issue holds the user's attention; while a missing-support-folder issue is queued
    it is the one activated instead.

    The queue lock guards the queue alone: no code of another object runs while it is held.
    Change messages are posted after it is released (listeners on the message thread may call
    back into the manager), and the count and active position are published for reads that
    never lock (the bell and the navigator paint on the OpenGL render thread). */
class ZRTActionableIssueManager : public ZRTActionableIssueManagerInterface,
                                  public ZRTProcessorAccess
{
public:
    explicit ZRTActionableIssueManager (ZRTProcessorInterface* processorInterface);
    ~ZRTActionableIssueManager() override;

    void addActionableIssue (std::shared_ptr<ZRTIssues::IssueBase> issue, bool showPopup, bool postChange) override;
    void popActionableIssue (std::shared_ptr<const ZRTIssues::IssueBase> issue) override;
    void setActiveIssue (std::shared_ptr<ZRTIssues::IssueBase> issue) override;
    void incrementActiveIssue (bool backwards) override;
    std::shared_ptr<ZRTIssues::IssueBase> getActiveIssue() override;
    bool containsIssue (std::shared_ptr<ZRTIssues::IssueBase> issue) override;
    bool hasIssuesInQueue() override;
    std::vector<std::shared_ptr<ZRTIssues::IssueBase>> getAllIssues() override;
    int getNumIssues() override;
    int getActiveIssuePosition() override;
    bool shouldShowOnEditorConstruction() override;
    void editorDestroyed() override;
    bool hasAnyUnskippableIssues() const override;

    static inline const juce::String& QUEUE_CHANGED_MESSAGE = ZRTMessageNames::ActionableIssueQueueChanged;
    static inline const juce::String& SHOW_POPUP_MESSAGE = ZRTMessageNames::ShowActionableIssuePopup;

private:
    struct Entry
    {
        std::shared_ptr<ZRTIssues::IssueBase> issue;
        std::string identity;
        bool unskippable = false;
    };

    /** What a locked step leaves for after the lock: messages to post, in order, and removed
        entries (an issue's last owner may be the queue; it must not die under the lock). */
    struct Aftermath
    {
        std::vector<juce::String> messages;
        std::vector<Entry> removed;
    };

    static std::string _identityOf (const ZRTIssues::IssueBase& issue);

    // Callers of the functions named _...Locked hold mQueueLock.
    /** Index of the queued issue with this identity, or -1. */
    int _indexOfIdentity (const std::string& identity) const;
    /** Index of this very object, else of an issue with its identity, or -1. */
    int _indexOf (const ZRTIssues::IssueBase* issue, const std::string& identity) const;
    bool _hasAnyUnskippableLocked() const;
    void _incrementLocked (bool backwards, Aftermath& aftermath);
    void _popLocked (const ZRTIssues::IssueBase* issue, const std::string& identity, Aftermath& aftermath);
    /** Publishes the count and active position for the lock-free reads. */
    void _publishLocked();
    static void _addChangeMessages (Aftermath& aftermath, bool showPopup);

    /** Posts the messages. Called with the lock released. */
    void _post (const Aftermath& aftermath);

    std::deque<Entry> mQueue;
    size_t mActivePosition = 0;
    mutable juce::CriticalSection mQueueLock;
    // Count in the high half, 1-based active position (0: empty) in the low half: read together.
    std::atomic<std::uint64_t> mPublished { 0 };

    JUCE_DECLARE_NON_COPYABLE (ZRTActionableIssueManager)
};
