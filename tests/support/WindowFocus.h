#pragma once

#include "support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace pellix::test
{
/** Shows a desktop window and gives it the keyboard focus, then waits until the framework counts
    this process as the one in front. A popup menu closes itself when a mouse event reaches it
    more than a few milliseconds after it opened while another application holds the focus; on a
    loaded display a synthesised press on a window nobody focused can lose its menu that way.
    Returns whether the window shows and this process is in front. */
inline bool showFocused (juce::Component& window)
{
    window.setVisible (true);

    if (! pumpMessagesUntil ([&window] { return window.isShowing() && window.getPeer() != nullptr; }))
        return false;

    // The display takes the focus only once it has mapped the window: ask until it has.
    return pumpMessagesUntil ([&window]
                              {
                                  if (auto* peer = window.getPeer(); peer != nullptr && ! juce::Process::isForegroundProcess())
                                      peer->grabFocus();
                                  return juce::Process::isForegroundProcess();
                              });
}
} // namespace pellix::test
