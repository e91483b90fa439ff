#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

class ZRTSubPresetActions;

/** The preset bar's browse menu as data: the sub-presets of a group as menu items, the file of
    every item, and the id of "Show user folder". Built anew for every showing. */
struct ZRTSubPresetBrowseMenu
{
    static inline const juce::String SHOW_USER_FOLDER_TEXT { "Show user folder" };

    juce::PopupMenu menu;
    /** The file of every sub-preset item, by item id. */
    std::map<int, juce::File> files;
    /** The id of "Show user folder"; 0 when the group has no User folder. */
    int showUserFolderItemID = 0;
    /** The folder "Show user folder" reveals. */
    juce::File userFolder;

    /** Top level: the "*.xml" files directly in the group folder, in natural order. Then one
        submenu per folder of the group (natural order) with every sub-preset below it, ticked
        when one of its items is, greyed when it holds none. Links are followed, but every real
        folder is entered once and every real file listed once. Then, when one folder is named
        "User" (any case), a separator and "Show user folder". Items are ticked when their
        display name equals `currentName` ignoring case; ids count from 1 in the order of the
        items. */
    static ZRTSubPresetBrowseMenu build (ZRTSubPresetActions& actions, const juce::String& groupName,
                                         const juce::String& currentName);
};
