#pragma once

#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTIssueBase.h"
#include "core/ZRTMessageNames.h"
#include "core/ZRTProcessorAccess.h"

#include <juce_core/juce_core.h>

#include <deque>
#include <string>

/** The queue of user-facing issues with its active position.

    Issues are equal when their identifying strings (getUniqueHashableString) are equal; the
    queue never holds two equal issues. An issue added with a popup becomes active unless an
    unskippable issue holds the user's attention; while a missing-support-folder issue is queued
    it is the one activated instead. Every operation takes one re-entrant lock, so listeners of
    the change messages may call back into the manager on the message thread. */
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

    /** Index of the queued issue with this identity, or -1. */
    int _indexOfIdentity (const std::string& identity) const;
    /** Index of this very object, else of an equal issue, or -1. */
    int _indexOf (const ZRTIssues::IssueBase* issue) const;
    void _postChangeMessage (bool showPopup);
    void _post (const juce::String& name);

    std::deque<Entry> mQueue;
    size_t mActivePosition = 0;
    juce::CriticalSection mQueueLock;

    JUCE_DECLARE_NON_COPYABLE (ZRTActionableIssueManager)
};
