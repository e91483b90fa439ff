#include "presets/ZRTSubPresetGroupListing.h"

#include "core/ZRTFolderWalk.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <map>
#include <unordered_set>

#include <sys/stat.h>

namespace
{
const juce::String subPresetWildcard { "*.xml" };

/** The path with every link resolved; the plain path when it cannot be resolved (gone, or a
    dangling link). */
juce::String realPathOf (const juce::File& file)
{
    char buffer[PATH_MAX];

    if (::realpath (file.getFullPathName().toRawUTF8(), buffer) != nullptr)
        return juce::String::fromUTF8 (buffer);

    return file.getFullPathName();
}

juce::int64 nanosecondsOf (const timespec& time)
{
    return (juce::int64) time.tv_sec * 1000000000 + (juce::int64) time.tv_nsec;
}

juce::int64 nanosecondsNow()
{
    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    return nanosecondsOf (now);
}

/** The folder directly inside `groupFolder` on the way to `folder` (as the walk reached it). */
juce::File topFolderOf (const juce::File& groupFolder, const juce::File& folder)
{
    const auto groupPath = groupFolder.getFullPathName();
    const auto path = folder.getFullPathName();

    if (path.length() <= groupPath.length() + 1 || ! path.startsWith (groupPath))
        return groupFolder;

    const auto firstName = path.substring (groupPath.length() + 1).upToFirstOccurrenceOf ("/", false, false);
    return juce::File::createFileWithoutCheckingPath (groupPath + "/" + firstName);
}

// The framework's character classes, asked of the C library for every character; plain ASCII
// is answered here, the same in every locale.
bool isSpace (juce::juce_wchar c)
{
    return c < 0x80 ? (c == ' ' || (c >= 9 && c <= 13)) : juce::CharacterFunctions::isWhitespace (c);
}

bool isDigit (juce::juce_wchar c)
{
    return c < 0x80 ? (c >= '0' && c <= '9') : juce::CharacterFunctions::isDigit (c);
}

bool isLetterOrDigit (juce::juce_wchar c)
{
    return c < 0x80 ? ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
                    : juce::CharacterFunctions::isLetterOrDigit (c);
}

using Text = juce::CharPointer_UTF8;

bool startsWithSpace (Text text) { return isSpace (*text); }

// A byte of an ASCII digit never occurs within a longer UTF-8 sequence.
bool startsWithDigit (Text text) { return *text.getAddress() >= '0' && *text.getAddress() <= '9'; }

void skipSpace (Text& text)
{
    while (startsWithSpace (text))
        ++text;
}

/** Digit runs of equal length compare by their first differing digit; a longer run is larger. */
int compareDigitRunsByValue (Text first, Text second)
{
    for (int bias = 0;;)
    {
        const auto c1 = first.getAndAdvance();
        const auto c2 = second.getAndAdvance();
        const auto isDigit1 = isDigit (c1);
        const auto isDigit2 = isDigit (c2);

        if (! (isDigit1 || isDigit2))
            return bias;
        if (! isDigit1)
            return -1;
        if (! isDigit2)
            return 1;
        if (c1 != c2 && bias == 0)
            bias = c1 < c2 ? -1 : 1;
    }
}

/** Runs with a leading zero compare digit by digit, as fractions do. */
int compareDigitRunsAsFractions (Text first, Text second)
{
    for (;;)
    {
        const auto c1 = first.getAndAdvance();
        const auto c2 = second.getAndAdvance();
        const auto isDigit1 = isDigit (c1);
        const auto isDigit2 = isDigit (c2);

        if (! (isDigit1 || isDigit2))
            return 0;
        if (! isDigit1)
            return -1;
        if (! isDigit2)
            return 1;
        if (c1 < c2)
            return -1;
        if (c1 > c2)
            return 1;
    }
}

int compareNamed (const juce::String& firstName, const juce::File& first, const juce::String& secondName, const juce::File& second)
{
    if (const auto order = ZRTSubPresetGroupListing::compareNaturally (firstName, secondName); order != 0)
        return order;

    // File names are case-sensitive here: names equal but for case are different files.
    if (const auto order = firstName.compare (secondName); order != 0)
        return order;

    return first.getFullPathName().compare (second.getFullPathName());
}

template <typename Named>
bool isBefore (const Named& a, const Named& b)
{
    return compareNamed (a.name, a.file, b.name, b.file) < 0;
}

/** Listing order, with the names read once (a sort compares each file some twenty times). A
    stable merge sort, unlike the quicksort behind std::sort, stays within the vector whatever a
    comparison of odd names answers. */
template <typename Named>
void sortItems (std::vector<Named>& items)
{
    std::stable_sort (items.begin(), items.end(), isBefore<Named>);
}

template <typename Item, typename GetFile>
void sortByName (std::vector<Item>& items, GetFile getFile)
{
    std::stable_sort (items.begin(), items.end(), [&] (const Item& a, const Item& b)
                      { return ZRTSubPresetGroupListing::compareFileNames (getFile (a), getFile (b)) < 0; });
}
} // namespace

//==============================================================================
/** The real files listed so far: each is listed once, where it comes first. */
class ZRTSubPresetGroupListing::SeenFiles
{
public:
    explicit SeenFiles (bool anyLinkedFile) : mCompare (anyLinkedFile) {}

    void add (const Contents& folder, const Item& item, juce::Array<juce::File>& into)
    {
        if (! mCompare || mSeen.insert (keyOf (folder, item)).second)
            into.add (item.file);
    }

private:
    /** The file's real path. */
    static std::string keyOf (const Contents& folder, const Item& item)
    {
        // Only a link leads into another folder: any other file lies in its real folder.
        return (item.linkTarget.isNotEmpty() ? item.linkTarget : folder.realPath + "/" + item.name).toStdString();
    }

    bool mCompare;
    std::unordered_set<std::string> mSeen;
};

//==============================================================================
bool ZRTSubPresetGroupListing::Stamp::operator== (const Stamp& other) const noexcept
{
    return exists == other.exists && device == other.device && inode == other.inode && modified == other.modified
           && changed == other.changed;
}

ZRTSubPresetGroupListing::Stamp ZRTSubPresetGroupListing::Stamp::of (const juce::File& folder)
{
    Stamp stamp;
    struct stat info {};

    // Through links, as the walk follows them: a folder linked in from elsewhere changes there.
    if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return stamp;

    stamp.exists = true;
    stamp.device = (juce::uint64) info.st_dev;
    stamp.inode = (juce::uint64) info.st_ino;
    stamp.modified = nanosecondsOf (info.st_mtim);
    stamp.changed = nanosecondsOf (info.st_ctim);
    return stamp;
}

//==============================================================================
std::shared_ptr<const ZRTSubPresetGroupListing::Contents> ZRTSubPresetGroupListing::makeContents (
    const juce::File& groupFolder, const juce::File& folder, std::vector<ZRTFolderWalk::Entry> entries)
{
    auto made = std::make_shared<Contents>();
    made->folder = folder;
    made->topFolder = topFolderOf (groupFolder, folder);
    made->realPath = realPathOf (folder);

    for (const auto& each : entries)
    {
        const auto file = ZRTFolderWalk::childOf (folder, each.name);
        made->anyLink = made->anyLink || each.isLink;

        if (each.isFolder)
        {
            made->subFolders.add (file);
        }
        else if (each.name.matchesWildcard (subPresetWildcard, ! juce::File::areFileNamesCaseSensitive()))
        {
            made->anyLinkedFile = made->anyLinkedFile || each.isLink;
            made->items.push_back ({ file, each.name, each.isLink ? realPathOf (file) : juce::String() });
        }
    }

    sortItems (made->items);
    made->entries = std::move (entries);
    return made;
}

std::shared_ptr<const ZRTSubPresetGroupListing> ZRTSubPresetGroupListing::read (const juce::File& groupFolder,
                                                                                const ZRTSubPresetGroupListing* previous,
                                                                                bool readEveryFolder)
{
    auto listing = std::make_shared<ZRTSubPresetGroupListing>();
    listing->mGroupFolder = groupFolder;
    listing->mGroupStamp = Stamp::of (groupFolder);

    const auto freshAfter = nanosecondsNow() - (juce::int64) (freshSeconds * 1.0e9);
    std::map<juce::String, const Folder*> known;

    if (previous != nullptr && previous->mGroupFolder == groupFolder)
        for (const auto& folder : previous->mFolders)
            known[folder.contents->folder.getFullPathName()] = &folder;

    const auto visit = [&] (const juce::File& folder, juce::Array<juce::File>& subFolders)
    {
        // Stamped before it is read: whatever changes while it is read shows next time.
        Folder walked { nullptr, Stamp::of (folder), false };
        walked.fresh = walked.stamp.modified > freshAfter;

        const auto found = known.find (folder.getFullPathName());
        const auto* before = found != known.end() ? found->second : nullptr;

        if (before != nullptr && ! readEveryFolder && ! before->fresh && before->stamp == walked.stamp)
        {
            walked.contents = before->contents;
        }
        else
        {
            std::vector<ZRTFolderWalk::Entry> entries;
            ZRTFolderWalk::readEntries (folder, entries);

            // The same entries are the same files in the same order; where links lead is looked
            // at again.
            if (before != nullptr && ! before->contents->anyLink && before->contents->entries == entries)
                walked.contents = before->contents;
            else
                walked.contents = makeContents (groupFolder, folder, std::move (entries));
        }

        listing->mAnyLinkedFile = listing->mAnyLinkedFile || walked.contents->anyLinkedFile;
        subFolders = walked.contents->subFolders;
        listing->mFolders.push_back (std::move (walked));
        return true;
    };

    ZRTFolderWalk().walk (groupFolder, true, visit);

    // The master list: every folder below the group folder, by name, each with its files.
    std::vector<const Contents*> below;

    for (const auto& folder : listing->mFolders)
        if (folder.contents->folder != groupFolder)
            below.push_back (folder.contents.get());

    sortByName (below, [] (const Contents* folder) -> const juce::File& { return folder->folder; });
    SeenFiles seen (listing->mAnyLinkedFile);

    for (const auto* folder : below)
        for (const auto& item : folder->items)
            seen.add (*folder, item, listing->mMasterFiles);

    return listing;
}

bool ZRTSubPresetGroupListing::isUpToDate() const
{
    // A group folder that was not there: the listing holds until it appears.
    if (mFolders.empty())
        return Stamp::of (mGroupFolder) == mGroupStamp;

    for (const auto& folder : mFolders)
        if (folder.fresh || ! (Stamp::of (folder.contents->folder) == folder.stamp))
            return false;

    return true;
}

ZRTSubPresetGroupListing::Sections ZRTSubPresetGroupListing::getSections() const
{
    Sections sections;
    SeenFiles seen (mAnyLinkedFile);

    if (mFolders.empty())
        return sections;

    // The walk reads the group folder first.
    const auto& group = *mFolders.front().contents;

    for (const auto& item : group.items)
        seen.add (group, item, sections.topLevelFiles);

    std::vector<const Contents*> tops;

    for (const auto& folder : mFolders)
        if (folder.contents.get() != &group && folder.contents->topFolder == folder.contents->folder)
            tops.push_back (folder.contents.get());

    sortByName (tops, [] (const Contents* folder) -> const juce::File& { return folder->folder; });

    for (const auto* top : tops)
    {
        // Every file at any depth below the top folder, in one order.
        std::vector<std::pair<const Contents*, const Item*>> below;
        int foldersBelow = 0;

        for (const auto& folder : mFolders)
        {
            const auto& contents = *folder.contents;

            if (&contents != &group && contents.topFolder == top->folder)
            {
                ++foldersBelow;

                for (const auto& item : contents.items)
                    below.emplace_back (&contents, &item);
            }
        }

        // Each folder's files are in order already.
        if (foldersBelow > 1)
            std::stable_sort (below.begin(), below.end(), [] (const auto& a, const auto& b) { return isBefore (*a.second, *b.second); });

        Sections::Section section { top->folder, {} };

        for (const auto& [folder, item] : below)
            seen.add (*folder, *item, section.files);

        sections.folders.push_back (std::move (section));
    }

    return sections;
}

//==============================================================================
int ZRTSubPresetGroupListing::compareNaturally (const juce::String& firstText, const juce::String& secondText)
{
    // The steps of juce::String::compareNatural, which spends most of a sort of file names
    // asking the C library whether "P" is a space.
    auto first = firstText.getCharPointer();
    auto second = secondText.getCharPointer();

    for (bool firstLoop = true;; firstLoop = false)
    {
        const auto hasSpace1 = startsWithSpace (first);
        const auto hasSpace2 = startsWithSpace (second);

        if (! firstLoop && hasSpace1 != hasSpace2)
        {
            if (first.isEmpty())
                return -1;
            if (second.isEmpty())
                return 1;

            return hasSpace2 ? 1 : -1;
        }

        if (hasSpace1)
            skipSpace (first);
        if (hasSpace2)
            skipSpace (second);

        if (startsWithDigit (first) && startsWithDigit (second))
        {
            const auto order = (*first == '0' || *second == '0') ? compareDigitRunsAsFractions (first, second)
                                                                 : compareDigitRunsByValue (first, second);

            if (order != 0)
                return order;
        }

        auto c1 = first.getAndAdvance();
        auto c2 = second.getAndAdvance();

        if (c1 != c2)
        {
            c1 = juce::CharacterFunctions::toUpperCase (c1);
            c2 = juce::CharacterFunctions::toUpperCase (c2);
        }

        if (c1 == c2)
        {
            if (c1 == 0)
                return 0;

            continue;
        }

        const auto isAlphaNum1 = isLetterOrDigit (c1);
        const auto isAlphaNum2 = isLetterOrDigit (c2);

        if (isAlphaNum2 && ! isAlphaNum1)
            return -1;
        if (isAlphaNum1 && ! isAlphaNum2)
            return 1;

        return c1 < c2 ? -1 : 1;
    }
}

int ZRTSubPresetGroupListing::compareFileNames (const juce::File& first, const juce::File& second)
{
    return compareNamed (first.getFileName(), first, second.getFileName(), second);
}
