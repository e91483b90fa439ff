#include "editor/ZRTSubPresetBrowseMenu.h"

#include "core/ZRTFolderManager.h"
#include "core/ZRTStringHelpers.h"
#include "presets/ZRTSubPresetActions.h"

ZRTSubPresetBrowseMenu ZRTSubPresetBrowseMenu::build (ZRTSubPresetActions& actions, const juce::String& groupName,
                                                      const juce::String& currentName)
{
    ZRTSubPresetBrowseMenu browse;
    int nextID = 1;

    const auto addItem = [&] (juce::PopupMenu& target, const juce::File& file)
    {
        const auto item = actions.constructItemForPopupMenu (nextID, file, currentName);
        browse.files[nextID++] = file;
        target.addItem (item);
        return item.isTicked;
    };

    const auto groupFolder = ZRTFolderManager::getSubPresetsFolder (groupName);
    auto topLevelFiles = groupFolder.findChildFiles (juce::File::findFiles, false, "*.xml");

    // The directory's own order differs between file systems; a menu should not.
    struct Order
    {
        static int compareElements (const juce::File& a, const juce::File& b) { return ZRTSubPresetActions::compareFileNames (a, b); }
    } order;
    topLevelFiles.sort (order);

    for (const auto& file : topLevelFiles)
        addItem (browse.menu, file);

    for (const auto& folder : ZRTFolderManager::getSubPresetFolders (groupName))
    {
        juce::PopupMenu submenu;
        bool anyTicked = false;
        const auto folderFiles = ZRTFolderManager::getPresetsForFolder (folder);

        for (const auto& file : folderFiles)
            anyTicked = addItem (submenu, file) || anyTicked;

        const auto title = ZRTStringHelpers::toCapitalizedCase (folder.getFileNameWithoutExtension(), true, true);
        browse.menu.addSubMenu (title, submenu, ! folderFiles.isEmpty(), nullptr, anyTicked);

        if (browse.userFolder == juce::File() && folder.getFileName().toUpperCase() == "USER")
            browse.userFolder = folder;
    }

    if (browse.userFolder != juce::File())
    {
        browse.menu.addSeparator();
        browse.showUserFolderItemID = nextID++;
        browse.menu.addItem (browse.showUserFolderItemID, SHOW_USER_FOLDER_TEXT, true, false);
    }

    return browse;
}
