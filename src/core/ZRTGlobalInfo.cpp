#include "core/ZRTGlobalInfo.h"

#include "core/ZRTFolderManager.h"
#include "core/ZRTGuardedXml.h"
#include "core/ZRTLogger.h"
#include "platform/ZRTAtomicFile.h"
#include "platform/ZRTSupportPaths.h"

#include <juce_events/juce_events.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace ZRTGlobalInfoDefines;

namespace
{
/** Far larger than any settings file (a few hundred bytes), small enough that the framework's
    property lookups, linear in the number of attributes, stay quick on a file of nothing else. */
constexpr juce::int64 maxSettingsBytes = 256 * 1024;

struct SettingsFileContent
{
    /** The settings tree; invalid when the file is missing or unreadable. */
    juce::ValueTree tree;
    /** Why an existing file gave no tree; empty when it did, or when there is no file. */
    juce::String failure;
};

/** The file's settings, read as guardedly as a preset: a hostile file must neither hang nor
    crash the host that loads the plug-in. */
SettingsFileContent readSettingsFile (const juce::File& file)
{
    SettingsFileContent content;

    // A dangling link or a folder in the file's place counts as no file, as it always did.
    if (! file.exists() || file.isDirectory())
        return content;

    const auto parsed = ZRTGuardedXml::parseFile (file, maxSettingsBytes);

    if (parsed.element == nullptr)
        content.failure = parsed.failure;
    else if (! parsed.element->hasTagName (GLOBAL_INFO.toString()))
        content.failure = "the document is not " + GLOBAL_INFO.toString();
    else if (content.tree = juce::ValueTree::fromXml (*parsed.element); ! content.tree.isValid())
        content.failure = "no settings tree in the document";

    return content;
}

/** A free name beside `file` for keeping it: "global.settings.bad", or a numbered one when an
    earlier bad file is there (lstat, so that a dangling link there is not replaced either). */
juce::File nameForKeeping (const juce::File& file)
{
    auto kept = file.getSiblingFile (file.getFileName() + ".bad");
    struct stat info {};

    if (::lstat (kept.getFullPathName().toRawUTF8(), &info) == 0)
        kept = kept.getNonexistentSibling (false);

    return kept;
}

/** Writes `text` over an unreadable settings file, which stays beside it under `kept`: what the
    user had is never overwritten without a trace, and a failed write leaves it where it was. */
bool replaceKeepingTheOldFile (const juce::File& file, const juce::File& kept, const juce::String& text)
{
    const auto from = file.getFullPathName();
    const auto to = kept.getFullPathName();

    // A second name for the old file keeps it whole while the new one takes its place.
    if (::link (from.toRawUTF8(), to.toRawUTF8()) == 0)
    {
        if (ZRTAtomicFile::replaceContent (file, text))
            return true;

        ::unlink (to.toRawUTF8());
        return false;
    }

    // A file system without hard links: the old file moves aside, and back if the write fails.
    if (! ZRTAtomicFile::renameOver (file, kept))
        return false;

    if (ZRTAtomicFile::replaceContent (file, text))
        return true;

    ZRTAtomicFile::renameOver (kept, file);
    return false;
}

/** "\r\n" for every line end ("\r\n", "\n" or a lone "\r"), in one pass over the text. */
juce::String normaliseLineEnds (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    const auto numBytes = text.getNumBytesAsUTF8();
    juce::MemoryOutputStream out (numBytes + numBytes / 16 + 8);
    size_t spanStart = 0;

    for (size_t i = 0; i < numBytes; ++i)
    {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;

        out.write (bytes + spanStart, i - spanStart);
        out.write ("\r\n", 2);

        if (bytes[i] == '\r' && i + 1 < numBytes && bytes[i + 1] == '\n')
            ++i;

        spanStart = i + 1;
    }

    out.write (bytes + spanStart, numBytes - spanStart);
    return out.toUTF8();
}
} // namespace

ZRTGlobalInfo::ZRTGlobalInfo (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface)
{
    // Hand-offs from other threads copy weak references: create the anchor here, once.
    masterReference.getSharedPointer (this);

    // Off the message thread, the owner's parts go on wiring themselves to the tree here, and
    // no other thread may change it before they are done.
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
        mBuilding = ! messageManager->isThisTheMessageThread();

    mGlobalValueTree.addListener (this);

    _removeStaleTemporaries();
    loadFromDisk();

    // Nobody else holds the tree yet: the defaults go in here, and reach the file in one save
    // (a save per default rewrote the whole file four times at every construction).
    _storeConstructionDefaults();
}

void ZRTGlobalInfo::_storeConstructionDefaults()
{
    const juce::ScopedLock sl (mTreeLock);
    bool added = false;

    for (const auto& [key, value] : { std::pair<juce::Identifier, juce::var> { TOOLTIP_STATE, true },
                                      std::pair<juce::Identifier, juce::var> { FRAME_RATE_INDEX, 2 },
                                      std::pair<juce::Identifier, juce::var> { CRASH_LOG, false },
                                      std::pair<juce::Identifier, juce::var> { ENABLE_OPEN_GL, false } })
    {
        if (mGlobalValueTree.hasProperty (key))
            continue;

        mGlobalValueTree.setProperty (key, value, nullptr);
        mChangedKeys.insert (key.toString());
        added = true;
    }

    if (added)
        saveToDisk();
}

ZRTGlobalInfo::~ZRTGlobalInfo()
{
    masterReference.clear();
    mGlobalValueTree.removeListener (this);
}

void ZRTGlobalInfo::_removeStaleTemporaries()
{
    const auto file = getSettingsFilePath();

    if (ZRTSupportPaths::isUnavailable (file))
        return;

    // A save lasts milliseconds: a temporary a minute old belongs to a process that died in it.
    if (const int removed = ZRTAtomicFile::removeStaleTemporaries (file, juce::RelativeTime::minutes (1)); removed > 0)
        ZRTLogger::writeToLogStatic ("Removed " + juce::String (removed) + " temporary settings file"
                                         + (removed == 1 ? "" : "s") + " left by a save cut short in "
                                         + file.getParentDirectory().getFullPathName(),
                                     ZRTLogLevel::Info);
}

juce::File ZRTGlobalInfo::getSettingsFilePath()
{
    return ZRTSupportPaths::getSupportRoot().getChildFile ("Pellix").getChildFile ("global.settings");
}

juce::File ZRTGlobalInfo::getGlobalSettingsFile()
{
    return ZRTFolderManager::getRootFolder().getChildFile ("Pellix").getChildFile ("global.settings");
}

juce::String ZRTGlobalInfo::createFileText (const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return {};

    const auto xml = tree.createXml();
    return xml != nullptr ? normaliseLineEnds (xml->toString()) : juce::String();
}

bool ZRTGlobalInfo::_isBuildingThread() const
{
    return mBuilding.load() && std::this_thread::get_id() == mBuildingThread;
}

bool ZRTGlobalInfo::_isOnSettingsThread() const
{
    if (mBuilding.load())
        return std::this_thread::get_id() == mBuildingThread;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager == nullptr || messageManager->isThisTheMessageThread();
}

void ZRTGlobalInfo::_change (Change change)
{
    if (_isBuildingThread())
    {
        change (*this);
        return;
    }

    {
        const juce::ScopedLock sl (mWaitingLock);

        if (mBuilding.load())
        {
            mWaitingChanges.push_back (std::move (change));
            return;
        }
    }

    if (_isOnSettingsThread())
    {
        // Changes kept while the instance was built were made first; their message may not
        // have come yet.
        _applyWaitingChanges();
        change (*this);
        return;
    }

    juce::WeakReference<ZRTGlobalInfo> weakThis (this);
    juce::MessageManager::callAsync ([weakThis, change = std::move (change)]
    {
        if (auto* settings = weakThis.get())
        {
            settings->_applyWaitingChanges();
            change (*settings);
        }
    });
}

void ZRTGlobalInfo::_applyWaitingChanges()
{
    std::vector<Change> changes;

    {
        const juce::ScopedLock sl (mWaitingLock);
        changes.swap (mWaitingChanges);
    }

    for (auto& change : changes)
        change (*this);
}

void ZRTGlobalInfo::constructionFinished()
{
    if (! _isBuildingThread())
        return;

    // Handed over under the lock: a change another thread makes from now on is posted after
    // these, and so lands after them.
    const juce::ScopedLock sl (mWaitingLock);
    mBuilding = false;

    if (mWaitingChanges.empty())
        return;

    juce::WeakReference<ZRTGlobalInfo> weakThis (this);
    juce::MessageManager::callAsync ([weakThis]
    {
        if (auto* settings = weakThis.get())
            settings->_applyWaitingChanges();
    });
}

void ZRTGlobalInfo::loadFromDisk()
{
    const auto file = getGlobalSettingsFile();
    const auto content = readSettingsFile (file);

    if (content.tree.isValid() || content.failure.isNotEmpty())
    {
        if (content.tree.isValid())
        {
            const juce::ScopedLock sl (mTreeLock);
            mGlobalValueTree.copyPropertiesAndChildrenFrom (content.tree, nullptr);
            mChangedKeys.clear();
            mChangedDevFeatures.clear();
        }
        else
        {
            ZRTLogger::writeToLogStatic ("Failed to parse global.settings file. path=" + file.getFullPathName() + " ("
                                             + content.failure + ")",
                                         ZRTLogLevel::Error);
            // The defaults saved next must not replace it without a trace.
            mKeepFileOnNextSave = true;
        }

        const juce::ScopedLock sl (mTreeLock);

        if (mGlobalValueTree.hasProperty (FRAME_RATE_INDEX))
        {
            const auto& stored = mGlobalValueTree[FRAME_RATE_INDEX];

            // Read from the file, the value is text.
            if (stored.toString().getLargeIntValue() != clampFrameRateIndex (stored))
                ZRTLogger::writeToLogStatic ("FRAME_RATE_INDEX out of range in global.settings, clamped: " + stored.toString(),
                                             ZRTLogLevel::Warn);

            _updateFrameRate();
        }
    }

    const juce::ScopedLock sl (mTreeLock);

    if (mGlobalValueTree.hasProperty (DEV_FEATURES_MODE))
    {
        mDevFeaturesModeOn = static_cast<bool> (mGlobalValueTree[DEV_FEATURES_MODE]);

        if (mDevFeaturesModeOn && ! mGlobalValueTree.getChildWithName (DEV_FEATURES_VALUE_TREE).isValid())
            mGlobalValueTree.appendChild (juce::ValueTree (DEV_FEATURES_VALUE_TREE), nullptr);
    }
    else
    {
        mDevFeaturesModeOn = false;
    }
}

juce::ValueTree ZRTGlobalInfo::_mergeWithFileOnDisk() const
{
    const juce::ScopedLock sl (mTreeLock);
    auto merged = readSettingsFile (getSettingsFilePath()).tree;

    if (! merged.isValid())
        return mGlobalValueTree.createCopy();

    // What this instance changed since its last save wins; everything else another instance may
    // have written meanwhile stays. Keys only we know are added.
    for (int i = 0; i < mGlobalValueTree.getNumProperties(); ++i)
    {
        const auto key = mGlobalValueTree.getPropertyName (i);

        if (mChangedKeys.count (key.toString()) > 0 || ! merged.hasProperty (key))
            merged.setProperty (key, mGlobalValueTree[key], nullptr);
    }

    const auto devFeatures = mGlobalValueTree.getChildWithName (DEV_FEATURES_VALUE_TREE);

    if (devFeatures.isValid())
    {
        auto mergedFeatures = merged.getOrCreateChildWithName (DEV_FEATURES_VALUE_TREE, nullptr);

        for (int i = 0; i < devFeatures.getNumProperties(); ++i)
        {
            const auto feature = devFeatures.getPropertyName (i);

            if (mChangedDevFeatures.count (feature.toString()) > 0 || ! mergedFeatures.hasProperty (feature))
                mergedFeatures.setProperty (feature, devFeatures[feature], nullptr);
        }
    }

    return merged;
}

void ZRTGlobalInfo::saveToDisk()
{
    const auto file = getGlobalSettingsFile();

    // No home, no support folder: the settings live in memory for this session.
    if (ZRTSupportPaths::isUnavailable (file))
        return;

    // A write into a vanished application folder would lose the change silently.
    if (! file.getParentDirectory().exists())
        file.getParentDirectory().createDirectory();

    ZRTFolderManager::verifyReadWriteAccess (file);

    const juce::ScopedLock sl (mTreeLock);
    const auto text = createFileText (_mergeWithFileOnDisk());

    if (text.isEmpty())
        return;

    bool saved = false;

    if (mKeepFileOnNextSave && file.exists())
    {
        const auto kept = nameForKeeping (file);
        saved = replaceKeepingTheOldFile (file, kept, text);

        if (saved)
        {
            mKeepFileOnNextSave = false;
            ZRTLogger::writeToLogStatic ("Kept the unreadable settings file as " + kept.getFullPathName()
                                             + "; the settings start from their defaults",
                                         ZRTLogLevel::Error);
        }
    }
    else
    {
        saved = ZRTAtomicFile::replaceContent (file, text);
        mKeepFileOnNextSave = mKeepFileOnNextSave && ! saved;
    }

    if (saved)
    {
        mChangedKeys.clear();
        mChangedDevFeatures.clear();
    }
}

juce::var ZRTGlobalInfo::getSetting (const juce::Identifier& key, const juce::var& defaultValue) const
{
    const juce::ScopedLock sl (mTreeLock);
    return mGlobalValueTree.getProperty (key, defaultValue);
}

bool ZRTGlobalInfo::isPointingToStaging() const
{
    return static_cast<bool> (getSetting (POINT_TO_STAGING, false));
}

void ZRTGlobalInfo::setSetting (const juce::Identifier& key, const juce::var& value)
{
    _change ([key, value] (ZRTGlobalInfo& settings) { settings._setSettingNow (key, value); });
}

void ZRTGlobalInfo::_setSettingNow (const juce::Identifier& key, const juce::var& value)
{
    const juce::ScopedLock sl (mTreeLock);
    const bool existed = mGlobalValueTree.hasProperty (key);
    const auto previous = mGlobalValueTree[key];

    mGlobalValueTree.setProperty (key, value, nullptr);

    if (existed && previous == value)
        return;

    mChangedKeys.insert (key.toString());
    saveToDisk();
}

void ZRTGlobalInfo::setDefaultSetting (const juce::Identifier& key, const juce::var& value)
{
    // Whether the key is there is asked where the change is made: a change made earlier may
    // still wait.
    _change ([key, value] (ZRTGlobalInfo& settings) { settings._setDefaultSettingNow (key, value); });
}

void ZRTGlobalInfo::_setDefaultSettingNow (const juce::Identifier& key, const juce::var& value)
{
    const juce::ScopedLock sl (mTreeLock);

    if (! mGlobalValueTree.hasProperty (key))
        _setSettingNow (key, value);
}

juce::ValueTree& ZRTGlobalInfo::getGlobalValueTree()
{
    return mGlobalValueTree;
}

double ZRTGlobalInfo::getFrameRateIntervalMilliseconds() const
{
    return mFrameRateIntervalMs.load();
}

double ZRTGlobalInfo::getFrameRateIntervalHz() const
{
    return mFrameRateHz.load();
}

bool ZRTGlobalInfo::isDevFeaturesModeOn() const
{
    return mDevFeaturesModeOn.load();
}

bool ZRTGlobalInfo::hasDevFeature (const juce::Identifier& feature) const
{
    if (! mDevFeaturesModeOn)
        return false;

    const juce::ScopedLock sl (mTreeLock);
    const auto child = mGlobalValueTree.getChildWithName (DEV_FEATURES_VALUE_TREE);
    return child.isValid() && child.hasProperty (feature);
}

bool ZRTGlobalInfo::getDevFeatureValue (const juce::Identifier& feature) const
{
    if (! mDevFeaturesModeOn)
        return false;

    const juce::ScopedLock sl (mTreeLock);
    const auto child = mGlobalValueTree.getChildWithName (DEV_FEATURES_VALUE_TREE);
    return child.isValid() && static_cast<bool> (child.getProperty (feature, false));
}

void ZRTGlobalInfo::setDevFeatureValue (const juce::Identifier& feature, bool value)
{
    if (! mDevFeaturesModeOn)
        return;

    _change ([feature, value] (ZRTGlobalInfo& settings) { settings._setDevFeatureValueNow (feature, value); });
}

void ZRTGlobalInfo::_setDevFeatureValueNow (const juce::Identifier& feature, bool value)
{
    const juce::ScopedLock sl (mTreeLock);
    auto child = mGlobalValueTree.getOrCreateChildWithName (DEV_FEATURES_VALUE_TREE, nullptr);
    const bool existed = child.hasProperty (feature);
    const auto previous = child[feature];

    child.setProperty (feature, value, nullptr);

    if (existed && previous == juce::var (value))
        return;

    mChangedDevFeatures.insert (feature.toString());
    saveToDisk();
}

void ZRTGlobalInfo::_updateFrameRate()
{
    const auto index = clampFrameRateIndex (mGlobalValueTree.getProperty (FRAME_RATE_INDEX, juce::String()));
    const auto rate = FRAME_RATES[static_cast<size_t> (index)];
    mFrameRateHz = rate;
    mFrameRateIntervalMs = 1000.0 / rate;
}

void ZRTGlobalInfo::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    if (tree == mGlobalValueTree && key == FRAME_RATE_INDEX)
    {
        const juce::ScopedLock sl (mTreeLock);
        _updateFrameRate();
    }
}
