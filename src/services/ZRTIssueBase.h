#pragma once

#include "core/ZRTProcessorAccess.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ZRTIssues
{
/** A problem or a question put to the user in the editor's notification popup. Held by
    std::shared_ptr; created on any thread; immutable after construction except for the hash that
    the actionable-issue manager writes when it queues the issue. Button actions run on the
    message thread. */
class IssueBase : public ZRTProcessorAccess
{
public:
    /** One button: its text and an action that returns true when the press resolves the issue. */
    struct ButtonDescription
    {
        juce::String buttonText;
        std::function<bool()> action;
    };

    /** SVG bytes of a panel icon and their count (the shape of JUCE's binary data). */
    using IconData = std::pair<const char*, int>;

    explicit IssueBase (ZRTProcessorInterface* processorInterface) noexcept
        : ZRTProcessorAccess (processorInterface) {}
    virtual ~IssueBase() = default;

    virtual std::vector<ButtonDescription> getButtonDescriptions() = 0;
    virtual juce::String getMessageToUser() = 0;
    virtual juce::String getSubMessageToUser();
    virtual juce::String getPromptToUser();
    /** Identifies equal issues: the queue holds no two issues with equal strings. */
    virtual std::string getUniqueHashableString();
    virtual IconData getPanelIconData();
    virtual bool isUnskippable();
    virtual bool shouldShowOnEditorConstruction();
    virtual bool hasChangelog();

    /** Written by the actionable-issue manager when it queues the issue. */
    std::atomic<size_t> mHash { 0 };

    IssueBase (const IssueBase&) = delete;
    IssueBase& operator= (const IssueBase&) = delete;
};
} // namespace ZRTIssues
