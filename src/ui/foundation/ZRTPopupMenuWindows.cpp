#include "ui/foundation/ZRTPopupMenuWindows.h"

#include <utility>
#include <vector>

namespace
{
struct MenuWindow
{
    juce::Component::SafePointer<juce::Component> window;
    juce::Component::SafePointer<juce::Component> target;
};

struct Records
{
    juce::Component::SafePointer<juce::Component> nextTarget;
    std::vector<MenuWindow> windows;

    void dropDeletedWindows()
    {
        std::erase_if (windows, [] (const MenuWindow& record) { return record.window == nullptr; });
    }
};

Records& records()
{
    // One per copy of the framework, like the menus themselves: each plug-in binary has its own.
    static Records instance;
    return instance;
}
} // namespace

void ZRTPopupMenuWindows::noteTargetOfNextWindow (juce::Component* target)
{
    JUCE_ASSERT_MESSAGE_THREAD
    records().nextTarget = target;
}

void ZRTPopupMenuWindows::add (juce::Component& window)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& all = records();
    all.dropDeletedWindows();
    all.windows.push_back ({ &window, std::exchange (all.nextTarget, nullptr) });
}

int ZRTPopupMenuWindows::closeMenusOf (const juce::Component& owner)
{
    // A VST3 host may close the editor on its own thread, holding the message manager's lock
    // while the plug-in's message thread waits: the lock is what keeps the records and windows safe.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    auto& all = records();
    all.dropDeletedWindows();

    std::vector<juce::Component::SafePointer<juce::Component>> closing;
    std::erase_if (all.windows, [&owner, &closing] (const MenuWindow& record)
    {
        auto* target = record.target.getComponent();
        const auto belongsToOwner = target == nullptr || target == &owner || owner.isParentOf (target);
        if (belongsToOwner)
            closing.push_back (record.window);
        return belongsToOwner;
    });

    int closed = 0;
    for (auto& window : closing)
    {
        // Leaving the modal state can run callbacks that delete other windows of the list.
        if (window == nullptr)
            continue;

        window->setLookAndFeel (nullptr);
        if (window->isCurrentlyModal (false))
            window->exitModalState (0);
        if (window != nullptr)
        {
            window->setVisible (false);
            ++closed;
        }
    }
    return closed;
}
