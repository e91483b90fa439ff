#include "editor/ZRTSubPresetBrowseMenu.h"

#include "core/ZRTStringHelpers.h"
#include "presets/ZRTSubPresetActions.h"

ZRTSubPresetBrowseMenu ZRTSubPresetBrowseMenu::build (ZRTSubPresetActions& actions, const juce::String& groupName,
                                                      const juce::String& currentName)
{
    ZRTSubPresetBrowseMenu browse;
    int nextID = 1;

    const auto addItem = [&] (juce::PopupMenu& target, const juce::File& file)
    {
        auto item = actions.constructItemForPopupMenu (nextID, file, currentName);
        // File names may hold control characters too; the menu shows them as the bar does.
        item.text = ZRTStringHelpers::withoutControlCharacters (item.text);
        item.isTicked = currentName.isNotEmpty() && currentName.equalsIgnoreCase (item.text);
        browse.files[nextID++] = file;
        target.addItem (item);
        return item.isTicked;
    };

    // Opening the menu walks the group again: what the user sees is what the folders hold now,
    // and the arrows step through the same listing afterwards.
    const auto sections = actions.getGroupListing (groupName, true)->getSections();

    for (const auto& file : sections.topLevelFiles)
        addItem (browse.menu, file);

    for (const auto& section : sections.folders)
    {
        juce::PopupMenu submenu;
        bool anyTicked = false;

        for (const auto& file : section.files)
            anyTicked = addItem (submenu, file) || anyTicked;

        const auto title = ZRTStringHelpers::toCapitalizedCase (section.folder.getFileNameWithoutExtension(), true, true);
        browse.menu.addSubMenu (title, submenu, ! section.files.isEmpty(), nullptr, anyTicked);

        if (browse.userFolder == juce::File() && section.folder.getFileName().toUpperCase() == "USER")
            browse.userFolder = section.folder;
    }

    if (browse.userFolder != juce::File())
    {
        browse.menu.addSeparator();
        browse.showUserFolderItemID = nextID++;
        browse.menu.addItem (browse.showUserFolderItemID, SHOW_USER_FOLDER_TEXT, true, false);
    }

    return browse;
}
