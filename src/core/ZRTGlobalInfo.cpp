#include "core/ZRTGlobalInfo.h"

#include "core/ZRTFolderManager.h"
#include "core/ZRTLogger.h"
#include "platform/ZRTAtomicFile.h"
#include "platform/ZRTSupportPaths.h"

#include <juce_events/juce_events.h>

using namespace ZRTGlobalInfoDefines;

namespace
{
/** The settings tree in a file's text, or an invalid tree when the text is not our document. */
juce::ValueTree parseSettingsText (const juce::String& text)
{
    const auto xml = juce::parseXML (text);

    if (xml == nullptr || ! xml->hasTagName (GLOBAL_INFO.toString()))
        return {};

    return juce::ValueTree::fromXml (*xml);
}

juce::String normaliseLineEnds (const juce::String& text)
{
    return text.replace ("\r\n", "\n").replace ("\r", "\n").replace ("\n", "\r\n");
}
} // namespace

ZRTGlobalInfo::ZRTGlobalInfo (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface)
{
    // Hand-offs from other threads copy weak references: create the anchor here, once.
    masterReference.getSharedPointer (this);

    mGlobalValueTree.addListener (this);

    loadFromDisk();

    setDefaultSetting (TOOLTIP_STATE, true);
    setDefaultSetting (FRAME_RATE_INDEX, 2);
    setDefaultSetting (CRASH_LOG, false);
    setDefaultSetting (ENABLE_OPEN_GL, false);
}

ZRTGlobalInfo::~ZRTGlobalInfo()
{
    masterReference.clear();
    mGlobalValueTree.removeListener (this);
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

bool ZRTGlobalInfo::_isOnSettingsThread() const
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager == nullptr || messageManager->isThisTheMessageThread();
}

void ZRTGlobalInfo::loadFromDisk()
{
    const auto file = getGlobalSettingsFile();

    if (file.existsAsFile())
    {
        const auto loaded = parseSettingsText (file.loadFileAsString());

        if (loaded.isValid())
        {
            const juce::ScopedLock sl (mTreeLock);
            mGlobalValueTree.copyPropertiesAndChildrenFrom (loaded, nullptr);
            mChangedKeys.clear();
            mChangedDevFeatures.clear();
        }
        else
        {
            ZRTLogger::writeToLogStatic ("Failed to parse global.settings file. path=" + file.getFullPathName(),
                                         ZRTLogLevel::Error);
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
    const auto file = getSettingsFilePath();
    auto merged = file.existsAsFile() ? parseSettingsText (file.loadFileAsString()) : juce::ValueTree();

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

    // A write into a vanished application folder would lose the change silently.
    if (! file.getParentDirectory().exists())
        file.getParentDirectory().createDirectory();

    ZRTFolderManager::verifyReadWriteAccess (file);

    const juce::ScopedLock sl (mTreeLock);
    const auto text = createFileText (_mergeWithFileOnDisk());

    if (text.isEmpty())
        return;

    if (ZRTAtomicFile::replaceContent (file, text))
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
    if (_isOnSettingsThread())
    {
        _setSettingNow (key, value);
        return;
    }

    juce::WeakReference<ZRTGlobalInfo> weakThis (this);
    juce::MessageManager::callAsync ([weakThis, key, value]
    {
        if (auto* settings = weakThis.get())
            settings->_setSettingNow (key, value);
    });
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
    if (! _isOnSettingsThread())
    {
        juce::WeakReference<ZRTGlobalInfo> weakThis (this);
        juce::MessageManager::callAsync ([weakThis, key, value]
        {
            if (auto* settings = weakThis.get())
                settings->setDefaultSetting (key, value);
        });
        return;
    }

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

    if (_isOnSettingsThread())
    {
        _setDevFeatureValueNow (feature, value);
        return;
    }

    juce::WeakReference<ZRTGlobalInfo> weakThis (this);
    juce::MessageManager::callAsync ([weakThis, feature, value]
    {
        if (auto* settings = weakThis.get())
            settings->_setDevFeatureValueNow (feature, value);
    });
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
