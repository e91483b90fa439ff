#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The popup menu windows drawn through our look-and-feel, each with the component it was opened
    for, so that an editor can take its menus with it when it goes.

    The framework means to close a menu whose target component is deleted, but it compares two
    weak references to that target, which both clear: such a menu stays on the screen until the
    application loses the focus, still using the look-and-feel of the editor that went.
    Recording on the message thread; closing there too, or on a thread holding the message
    manager's lock (a host closing the editor on a thread of its own). Never locks; recording
    allocates. */
class ZRTPopupMenuWindows
{
public:
    /** Notes the target of the menu window being made now (null: a menu not opened for any
        component). The look-and-feel is asked for the menu's parent just before the window
        exists. */
    static void noteTargetOfNextWindow (juce::Component* target);

    /** Records `window` with the target noted last. */
    static void add (juce::Component& window);

    /** Takes off the screen now every recorded menu window opened for `owner`, for a component
        inside it, for a component that is gone or for none: each leaves its modal state and its
        look-and-feel and is hidden; the framework deletes it from its message loop as it does a
        dismissed menu. Returns how many windows were closed. */
    static int closeMenusOf (const juce::Component& owner);
};
