#pragma once

// Shared pieces of the update tests: an instance with the real core services, issue queue,
// request manager and processing settings (service addresses read from the environment), and
// helpers that press an issue's buttons the way the issue view does.

#include "core/ZRTThreadPoolManager.h"
#include "network/NetworkTestSupport.h"
#include "services/ServicesTestProcessor.h"
#include "services/ZRTActionableIssueManager.h"
#include "services/ZRTIssueBase.h"
#include "services/ZRTRequestManager.h"
#include "shell/ZRTProcessorSettings.h"
#include "support/CoreServicesHarness.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace pellix::test
{
/** Where the update check asks for the latest version. */
inline const std::string latestPath = "/api/v2/products/pellix/versions/latest";

/** Construct on the message thread after PELLIX_SUPPORT_DIR and PELLIX_API_URL are set. Stops
    every job before anything of it goes. */
class UpdateTestHarness : public CoreServicesHarness
{
public:
    UpdateTestHarness()
        : mSettings (std::make_unique<ZRTProcessorSettings> (this)),
          mIssues (std::make_unique<ZRTActionableIssueManager> (this)),
          mRequests (std::make_unique<ZRTRequestManager> (this))
    {
        setProcessorSettings (mSettings.get());
        setActionableIssueManager (mIssues.get());
        setRequestManager (mRequests.get());
    }

    ~UpdateTestHarness() override
    {
        if (auto* pools = getThreadPoolManager())
            pools->stopAllJobs();

        mRequests.reset();
        mIssues.reset();
        mSettings.reset();
    }

    ZRTActionableIssueManager& issues() { return *mIssues; }
    ZRTThreadPoolManager& pools() { return *getThreadPoolManager(); }

    /** Queues the job and pumps messages until it has left its pool, then lets the message
        thread take what the job handed to it. */
    bool runJob (const std::shared_ptr<ZRTThreadPoolJobBase>& job, int timeoutMs = 30000)
    {
        pools().processJob (job, {}, {});
        const bool ended = pumpMessagesUntil ([&] { return ! pools().containsJob (job); }, timeoutMs);
        // Whatever the job posted before it ended arrives before this marker.
        return pumpPostedMessages() && ended;
    }

private:
    std::unique_ptr<ZRTProcessorSettings> mSettings;
    std::unique_ptr<ZRTActionableIssueManager> mIssues;
    std::unique_ptr<ZRTRequestManager> mRequests;
};

/** The queued issues of dynamic type T, in queue order. */
template <typename T>
std::vector<std::shared_ptr<T>> queuedIssuesOf (ZRTActionableIssueManagerInterface& issues)
{
    std::vector<std::shared_ptr<T>> found;

    for (const auto& issue : issues.getAllIssues())
        if (auto typed = std::dynamic_pointer_cast<T> (issue))
            found.push_back (typed);

    return found;
}

inline juce::StringArray buttonTextsOf (ZRTIssues::IssueBase& issue)
{
    juce::StringArray texts;

    for (const auto& button : issue.getButtonDescriptions())
        texts.add (button.buttonText);

    return texts;
}

/** Presses the button with this text as the issue view does (message thread): runs its action
    and pops the issue when the action resolves it. Returns the action's result; fails the test
    when there is no such button. */
inline bool pressButton (ZRTActionableIssueManagerInterface& issues, const std::shared_ptr<ZRTIssues::IssueBase>& issue,
                         const juce::String& text)
{
    for (const auto& button : issue->getButtonDescriptions())
    {
        if (button.buttonText != text)
            continue;

        const bool resolved = button.action();

        if (resolved)
            issues.popActionableIssue (issue);

        return resolved;
    }

    ADD_FAILURE() << "no button \"" << text << "\" on \"" << issue->getMessageToUser() << "\"";
    return false;
}

/** Every file below `root`, as paths relative to it, sorted; the log folder is left out. */
inline juce::StringArray filesBelow (const juce::File& root)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto relative = entry.getFile().getRelativePathFrom (root);

        if (! relative.startsWith ("Pellix/Logs"))
            names.add (relative + (entry.isDirectory() ? "/" : ""));
    }

    names.sort (false);
    return names;
}

/** The global settings file as text ("" when missing). */
inline juce::String settingsFileText (const juce::File& supportRoot)
{
    return supportRoot.getChildFile ("Pellix/global.settings").loadFileAsString();
}
} // namespace pellix::test
