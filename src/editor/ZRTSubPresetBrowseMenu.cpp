#include "editor/ZRTSubPresetBrowseMenu.h"

#include "core/ZRTFolderManager.h"
#include "core/ZRTStringHelpers.h"
#include "presets/ZRTSubPresetActions.h"
#include "presets/ZRTSubPresetFolderWalk.h"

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

    const auto groupFolder = ZRTFolderManager::getSubPresetsFolder (groupName);

    // Users link folders into their sub-preset folders, at times to a folder's own parent: each
    // real folder is entered once and each file listed once, or the walk never ends. The group's
    // folders are known before any is walked, so a link to one of them inside another does not
    // list its files a second time.
    ZRTSubPresetFolderWalk::Seen seen;
    auto folders = ZRTSubPresetFolderWalk::findFolders (groupFolder, false, seen);
    auto topLevelFiles = ZRTSubPresetFolderWalk::findFiles (groupFolder, "*.xml", false, seen);

    // The directory's own order differs between file systems; a menu should not.
    struct Order
    {
        static int compareElements (const juce::File& a, const juce::File& b) { return ZRTSubPresetActions::compareFileNames (a, b); }
    } order;
    topLevelFiles.sort (order);
    folders.sort (order);

    for (const auto& file : topLevelFiles)
        addItem (browse.menu, file);

    for (const auto& folder : folders)
    {
        juce::PopupMenu submenu;
        bool anyTicked = false;
        auto folderFiles = ZRTSubPresetFolderWalk::findFiles (folder, "*.xml", true, seen);
        folderFiles.sort (order);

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
