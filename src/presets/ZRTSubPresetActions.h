#pragma once

#include "core/ZRTMessageNames.h"
#include "core/ZRTProcessorAccess.h"
#include "presets/ZRTSubPresetGroupListing.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

/** Sub-presets: the state of one graph node alone (its properties, with their modulation
    assignments, and the values of its parameters), one XML file each in the node type's folder
    below "SubPresets". Builds a node's sub-preset tree, writes and reads the files, applies a
    tree to a node, lists the files and makes menu items for them.

    File form: root element named after the node type ("ZRTPellixNode"); first child "Meta"
    ("PRODUCT_ID", "VERSION"); "Node_Properties" (the node's state without "Bypassed");
    "Parameters" (the node's parameters by short name). UTF-8 with the default XML declaration,
    "\r\n" line ends, wrapped at 60 characters.

    Message thread: building, applying and listing touch value trees and the graph. A load asked
    for on another thread is carried out on the message thread later. */
class ZRTSubPresetActions : public ZRTProcessorAccess
{
public:
    using LoadFunction = std::function<void (juce::ValueTree&)>;

    /** Posted after a load with the group name as its first value. */
    static inline const juce::String& LoadFinishedMessage = ZRTMessageNames::SubPresetLoadFinished;

    explicit ZRTSubPresetActions (ZRTProcessorInterface* processorInterface);
    ~ZRTSubPresetActions();

    /** The sub-preset tree of the running node `nodeID`, named `name`: the node's
        "SubPresetName" is set to `name` first, so the tree carries it. Invalid when there is no
        such node. Message thread; allocates. */
    juce::ValueTree getStandardSubPreset (int nodeID, juce::String name);

    /** A function that applies a sub-preset tree to node `nodeID` (see `applySubPreset`). It
        holds this object weakly: called after this object is gone, it does nothing. */
    LoadFunction getStandardSubPresetLoadFunction (int nodeID);

    /** Applies a sub-preset tree to node `nodeID` while the node's processing is suspended:
        node properties (locked ones and "Bypassed" keep their values; values are checked and
        clamped), then the node's parameters, then a reset. A tree without "Node_Properties"
        leaves the node's properties as they are. Message thread (a call from another thread is
        carried out there later, on a copy of the tree). */
    void applySubPreset (int nodeID, const juce::ValueTree& subPreset);

    /** Reads `file` and hands its tree to `loadFunction`, between a fade-out and a fade-in when
        `fade`; then posts "SUB_PRESET_LOAD_FINISHED" (`groupName`) and counts the load. A missing
        file, or one that is not a sub-preset (not XML, or neither "Node_Properties" nor
        "Parameters"), is refused before any fade: logged, nothing applied, posted or counted.
        Message thread (a call from another thread is carried out there later). */
    void loadSubPreset (juce::File& file, LoadFunction loadFunction, juce::String groupName, bool fade);

    /** Every sub-preset file of the group: the folders below the group folder (at any depth) in
        natural, case-insensitive order of their names, each with its "*.xml" files in the same
        order. Files directly in the group folder are not listed. From the group's kept listing
        (`getGroupListing`). Message thread; reads the disk. */
    juce::Array<juce::File> _getMasterFileList (juce::String groupName);

    /** What the group's folder holds: the listing kept from the last walk while none of its
        folders changed since, else (and always with `walkAgain`) a new walk, kept for the next
        call. Empty for a name that is not a plain folder name. Message thread; reads the disk. */
    std::shared_ptr<const ZRTSubPresetGroupListing> getGroupListing (const juce::String& groupName, bool walkAgain = false);

    /** How many times this object walked a group's folders for a listing. */
    int getGroupWalkCount() const noexcept { return mGroupWalks; }

    /** A menu item for a sub-preset file: its display name, `itemID`, ticked when
        `currentSubPresetName` is not empty and equals the display name ignoring case. */
    juce::PopupMenu::Item constructItemForPopupMenu (int itemID, const juce::File& file, const juce::String& currentSubPresetName);

    //==============================================================================
    /** The name shown for a sub-preset file: its name without extension, capitalised. */
    static juce::String getDisplayName (const juce::File& file);

    /** Writes `subPreset` to `file` in the sub-preset file form ("Meta" with this product's
        identifier and version is put first). The file is replaced in one step: a failed write
        leaves any earlier file as it was. Returns whether the file was written. Any thread;
        allocates and writes the disk. */
    static bool writeSubPresetFile (const juce::ValueTree& subPreset, const juce::File& file);

    /** Reads a sub-preset file through the guarded preset XML reader; an invalid tree (with the
        reason in `error`) when the file is missing, too large or not safe XML, or holds neither
        "Node_Properties" nor "Parameters". Any thread. */
    static juce::ValueTree readSubPresetFile (const juce::File& file, juce::String& error);

    //==============================================================================
    /** What became of one attempt to load a sub-preset file. */
    enum class LoadOutcome
    {
        loaded,
        missing,    // no file there (any more): nothing to tell the user
        unreadable, // a file that is not a sub-preset: the user should hear of it
        notApplied  // no load function
    };

    /** `loadSubPreset` on the message thread, telling what became of the file (`error` says why
        it was not loaded). A loaded file becomes the group's last loaded sub-preset, and the
        session records it (by its path below the group's folder) when it lies there. */
    LoadOutcome tryLoadSubPreset (const juce::File& file, const LoadFunction& loadFunction, const juce::String& groupName,
                                  bool fade, juce::String& error);

    /** A sub-preset as it was loaded: its file and the "SubPresetName" stored in it. */
    struct LoadedSubPreset
    {
        juce::File file;
        juce::String storedName;
    };

    /** The file last loaded for `groupName`, by any caller or, after a state restore, by the
        session that was saved; empty before the first load. Lets previous/next step from the
        file itself when its stored name is not its file name. */
    LoadedSubPreset getLastLoadedSubPreset (const juce::String& groupName) const;

    /** Replaces every group's last loaded sub-preset with the session's record of them (called
        once a saved state has been restored). An entry counts only when it names, by a relative
        path without "..", an existing file below its group's existing folder and holds a stored
        name; any other is left out with a log line. No file is read and no group folder made.
        Message thread. */
    void restoreLastLoadedFromSession();

    /** How many of the session's entries a restore looks at: far more groups than the product
        has, yet a hostile session cannot have it check and log without end. */
    static constexpr int maxSessionEntries = 64;

    /** Tells the user through the issue view that `file` of the group could not be read (the
        reason goes to the log). With `onlyOncePerFile`, a file this object reported before is not
        reported again, so stepping past it over and over does not keep raising the same notice.
        Message thread. */
    void reportUnreadableSubPreset (const juce::File& file, const juce::String& groupName, bool onlyOncePerFile);

    /** The notice's texts for an unreadable file: message, sub-message naming the file (its path
        below the group folder), prompt. */
    static juce::StringArray getUnreadableSubPresetTexts (const juce::File& file, const juce::String& groupName);

    //==============================================================================
    // Whole-group work of the settings menu ("Initialize preset" and the developer resave).
    // Kept beside the stepping and loading above because it is made of the same reads, writes
    // and node applications; the menu only asks and reports.

    /** The User folder's default sub-preset: "DEFAULT.xml", or else a file named so in other case
        (the first in listing order); a default `juce::File` when there is none. Reads the disk. */
    static juce::File findDefaultSubPreset (const juce::String& groupName);

    /** Loads the group's default sub-preset (`findDefaultSubPreset`) into node `nodeID` between a
        fade-out and a fade-in, then posts "SUB_PRESET_LOAD_FINISHED" (`groupName`). The file is
        read before the fade: a missing or unusable one (logged when it exists) is neither faded
        nor applied nor posted, and false comes back. Message thread. */
    bool loadDefaultSubPreset (int nodeID, const juce::String& groupName);

    /** Loads every sub-preset of the group's folders except "User" (any case) into node `nodeID`
        without fading and writes it again, with this version's meta data, to the same relative
        place below `outputFolder` (created). Files that are not sub-presets are skipped (logged);
        so are files that cannot be written. Afterwards the node gets back the state and name it
        had, and "SUB_PRESET_LOAD_FINISHED" (`groupName`) is posted. Returns the number of files
        written. Message thread; reads and writes the disk. */
    int resaveFactorySubPresets (int nodeID, const juce::String& groupName, const juce::File& outputFolder);

private:
    void _logWarning (const juce::String& text);
    void _recordInSession (const juce::String& groupName, const juce::File& file, const juce::String& storedName);

    std::map<juce::String, LoadedSubPreset> mLastLoaded;
    std::set<juce::String> mReportedUnreadable;
    std::map<juce::String, std::shared_ptr<const ZRTSubPresetGroupListing>> mListings;
    int mGroupWalks = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ZRTSubPresetActions)
    JUCE_DECLARE_NON_COPYABLE (ZRTSubPresetActions)
};
