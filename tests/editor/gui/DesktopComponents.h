#pragma once

// Finding the components a window test drives: a widget inside an editor, the save dialog on the
// desktop. This process's copy of the framework only (a hosted plug-in's windows are not here).

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace pellix::test
{
/** The first component of type `ComponentType` in `root` and its children, depth first, that
    `accept` takes (any, when empty); null when there is none. */
template <typename ComponentType>
ComponentType* findWithin (juce::Component& root, const std::function<bool (ComponentType&)>& accept = {})
{
    if (auto* match = dynamic_cast<ComponentType*> (&root); match != nullptr && (! accept || accept (*match)))
        return match;

    for (auto* child : root.getChildren())
        if (auto* found = findWithin<ComponentType> (*child, accept))
            return found;

    return nullptr;
}

/** The framework's file dialog showing on the desktop; null when none shows. */
inline juce::FileChooserDialogBox* findOpenSaveDialog()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)); dialog != nullptr && dialog->isShowing())
            return dialog;

    return nullptr;
}
} // namespace pellix::test
