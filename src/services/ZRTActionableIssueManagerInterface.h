#pragma once

#include <memory>
#include <vector>

namespace ZRTIssues
{
class IssueBase;
}

/** The queue of user-facing issues and its active position. Every operation may be called from
    any thread. Changes are announced on the message bus with "ACTIONABLE_ISSUE_QUEUE_CHANGED"
    and, when a popup is requested, "SHOW_ACTIONABLE_ISSUE_POPUP", once the change is complete
    and the queue is unlocked again: a listener never meets a change half done. */
class ZRTActionableIssueManagerInterface
{
public:
    virtual void addActionableIssue (std::shared_ptr<ZRTIssues::IssueBase> issue, bool showPopup, bool postChange) = 0;
    virtual void popActionableIssue (std::shared_ptr<const ZRTIssues::IssueBase> issue) = 0;
    virtual void setActiveIssue (std::shared_ptr<ZRTIssues::IssueBase> issue) = 0;
    /** Moves the active position by one, wrapping around; true moves backwards. */
    virtual void incrementActiveIssue (bool backwards) = 0;
    /** The active issue, empty when the queue is empty. */
    virtual std::shared_ptr<ZRTIssues::IssueBase> getActiveIssue() = 0;
    /** Whether this very object is queued. */
    virtual bool containsIssue (std::shared_ptr<ZRTIssues::IssueBase> issue) = 0;
    /** Never locks or waits: painting (also on the OpenGL render thread) may ask. */
    virtual bool hasIssuesInQueue() = 0;
    /** A copy of the queue in display order. */
    virtual std::vector<std::shared_ptr<ZRTIssues::IssueBase>> getAllIssues() = 0;
    /** Never locks or waits. */
    virtual int getNumIssues() = 0;
    /** 1-based position of the active issue; 0 when the queue is empty. Never locks or waits. */
    virtual int getActiveIssuePosition() = 0;
    virtual bool shouldShowOnEditorConstruction() = 0;
    /** Drops the questions that belong to a closed editor. Message thread. */
    virtual void editorDestroyed() = 0;
    virtual bool hasAnyUnskippableIssues() const = 0;

    virtual ~ZRTActionableIssueManagerInterface() = default;
};
