/*
 * Saves and restores the processor's host state. createStateXml builds a tree named after the
 * processor, holding a meta child and an app-state child with the parameters, the preset sections
 * and a copy of the settings, then adds the session info and a preset-record element; write stores
 * this in JUCE's binary XML form. decode checks that form's header, and apply checks the product
 * and the preset before anything changes; only then does _applyChecked replace the session, the
 * preset record and the sub-preset sources. ZRTDeferredStateRestore queues a copy of an incoming
 * block and applies it on the message thread, using generation numbers to match waiters and newer
 * blocks.
 */
#include "shell/ZRTProcessorStateChunk.h"

#include "core/ZRTLoggerStream.h"
#include "core/ZRTVersion.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "parameters/ZRTSessionInfo.h"
#include "presets/ZRTCurrentPresetInfo.h"
#include "presets/ZRTPresetActions.h"
#include "presets/ZRTPresetManagerInterface.h"
#include "presets/ZRTPresetXml.h"
#include "presets/ZRTSubPresetActions.h"
#include "core/ZRTProcessorInterface.h"
#include "shell/ZRTProcessorSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <pthread.h>
#include <sched.h>

const juce::String ZRTProcessorStateChunk::SessionPresetMetaTag { "session_preset_meta" };

namespace
{
const juce::Identifier presetFilePathAttribute { "preset_file_path" };
const juce::Identifier presetFileNameAttribute { "preset_file_name" };
const juce::Identifier presetFilePackAttribute { "preset_file_pack" };
const juce::Identifier presetFileUidAttribute { "preset_file_uid" };

void logRefusal (ZRTProcessorInterface& processor, const juce::String& reason)
{
    processor.getLogStream() << ZRTLoggerStream::warn << "Host state not restored: " << reason;
}

// Null without a preset manager, which makes callers fall back to the default name and uid.
ZRTCurrentPresetInfo* currentPresetOf (ZRTProcessorInterface& processor)
{
    auto* presets = processor.getPresetManagerInterface();
    return presets != nullptr ? presets->getCurrentPresetInfo() : nullptr;
}
} // namespace

//==============================================================================
std::unique_ptr<juce::XmlElement> ZRTProcessorStateChunk::createStateXml (ZRTProcessorInterface& processor)
{
    auto* presets = processor.getPresetManagerInterface();
    auto* actions = presets != nullptr ? presets->getPresetActions() : nullptr;
    const auto* record = currentPresetOf (processor);

    // Spaces are removed because the type becomes the XML element's tag name; a processor named
    // "Big Amp" gives the tag "BigAmp".
    juce::ValueTree root { juce::Identifier (processor.getProcessor()->getName().removeCharacters (" ")) };

    juce::ValueTree meta (ZRTPresetActions::MetaType);
    meta.setProperty (ZRTPresetActions::UuidProperty, record != nullptr ? record->uid : ZRTCurrentPresetInfo::DEFAULT_UID, nullptr);
    meta.setProperty (ZRTPresetActions::ProductIdProperty, ZRTVersion::PRODUCT_SLUG, nullptr);
    meta.setProperty (ZRTPresetActions::VersionProperty, ZRTVersion::VERSION, nullptr);
    root.appendChild (meta, nullptr);

    juce::ValueTree appState (ZRTPresetActions::AppStateType);
    appState.appendChild (processor.getParameterManagerInterface()->getParameterValueTree(), nullptr);

    if (actions != nullptr)
    {
        appState.appendChild (actions->_getPresetSection (PresetSection::Node_Properties), nullptr);
        appState.appendChild (actions->_getPresetSection (PresetSection::Connections), nullptr);
        appState.appendChild (actions->_getPresetSection (PresetSection::Processor_Group_States), nullptr);
        appState.appendChild (actions->_getPresetSection (PresetSection::Processor_Group_Bank_States), nullptr);
    }

    // A copy: the live settings tree must never be given a parent (two saves at once would
    // both try to adopt it, and its listeners would follow it into the saved tree).
    appState.appendChild (processor.getProcessorSettings()->getSettingsTree().createCopy(), nullptr);
    root.appendChild (appState, nullptr);

    auto xml = root.createXml();

    // The session info becomes a sibling of the meta and app-state elements; _applyChecked finds
    // it by name, ignoring case.
    if (auto* session = processor.getSessionInfo())
        xml->addChildElement (session->getTree().createXml().release());

    // Always written: with no record it holds an empty path and pack and the default name and uid,
    // so a restore can still rebuild the record.
    auto* presetMeta = xml->createNewChildElement (SessionPresetMetaTag);
    presetMeta->setAttribute (presetFilePathAttribute, record != nullptr ? record->path : juce::String());
    presetMeta->setAttribute (presetFileNameAttribute, record != nullptr ? record->name : ZRTCurrentPresetInfo::DEFAULT_NAME);
    presetMeta->setAttribute (presetFilePackAttribute, record != nullptr ? record->pack : juce::String());
    presetMeta->setAttribute (presetFileUidAttribute, record != nullptr ? record->uid : ZRTCurrentPresetInfo::DEFAULT_UID);

    return xml;
}

void ZRTProcessorStateChunk::write (ZRTProcessorInterface& processor, juce::MemoryBlock& destData)
{
    const auto xml = createStateXml (processor);
    destData.reset();
    // Replaces any earlier contents of destData; decode reads this binary form back.
    juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

//==============================================================================
ZRTProcessorStateChunk::Decoded ZRTProcessorStateChunk::decode (const void* data, int sizeInBytes)
{
    Decoded result;

    // The first 8 bytes hold the magic number and the length, so at least one byte of text must
    // follow; a negative size is reported as 0.
    if (data == nullptr || sizeInBytes <= 8)
    {
        result.refusal = "a block of " + juce::String (juce::jmax (0, sizeInBytes)) + " bytes is too short";
        return result;
    }

    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != MAGIC)
    {
        result.refusal = "wrong magic number";
        return result;
    }

    // Read as a signed 32-bit value, so a field with its top bit set comes out negative and is
    // refused below.
    const auto length = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (length <= 0)
    {
        result.refusal = "length field " + juce::String (length);
        return result;
    }

    // A length beyond the block reads what is there.
    const auto available = static_cast<size_t> (juce::jmin (length, sizeInBytes - 8));
    // For example, a 100-byte block whose length field says 200 passes 92 bytes of text here.
    auto parsed = ZRTPresetXml::parseText (ZRTPresetXml::decodeUtf8 (bytes + 8, available));

    // On a parse failure the parser's message becomes the refusal and xml stays null, which is
    // what restore tests.
    if (parsed.element == nullptr)
    {
        result.refusal = parsed.failure;
        return result;
    }

    result.xml = std::move (parsed.element);
    return result;
}

bool ZRTProcessorStateChunk::restore (ZRTProcessorInterface& processor, const void* data, int sizeInBytes)
{
    const auto decoded = decode (data, sizeInBytes);

    if (decoded.xml == nullptr)
    {
        logRefusal (processor, decoded.refusal);
        return false;
    }

    return apply (processor, *decoded.xml);
}

bool ZRTProcessorStateChunk::apply (ZRTProcessorInterface& processor, const juce::XmlElement& root)
{
    auto* presets = processor.getPresetManagerInterface();
    auto* actions = presets != nullptr ? presets->getPresetActions() : nullptr;
    auto* session = processor.getSessionInfo();

    // _applyChecked needs both, so without either the state is refused before anything is read.
    if (actions == nullptr || session == nullptr)
    {
        logRefusal (processor, "the processor is not complete");
        return false;
    }

    const auto tree = juce::ValueTree::fromXml (root);
    const auto meta = tree.getChildWithName (ZRTPresetActions::MetaType);

    // A state with no product id is accepted; only a different id is refused.
    if (meta.hasProperty (ZRTPresetActions::ProductIdProperty)
        && meta.getProperty (ZRTPresetActions::ProductIdProperty).toString() != ZRTVersion::PRODUCT_SLUG)
    {
        logRefusal (processor, "the state belongs to product \"" + meta.getProperty (ZRTPresetActions::ProductIdProperty).toString() + "\"");
        return false;
    }

    // Everything is checked before the session is touched, so that a refused state changes
    // nothing at all.
    if (const auto verdict = ZRTPresetActions::checkPreset (tree); verdict != ZRTPresetActions::Verdict::accepted)
    {
        actions->reportRefusal (verdict, tree, "host session");
        return false;
    }

    {
        // The session goes first and the rest waits for the fade: a save meanwhile must report
        // the state before or after, whole.
        const ZRTScopedStateChange change (&processor);
        _applyChecked (processor, root, tree, *actions, *session);
    }

    // A restore sets the parameters without telling the host (it is the host that hands the
    // state over), yet a host wrapper keeps its own copy of each value: an LV2 host, for one,
    // learns values only from the wrapper's notifications. So the host is told the restored
    // values once the state is in place.
    for (auto* parameter : processor.getProcessor()->getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());

    return true;
}

void ZRTProcessorStateChunk::_applyChecked (ZRTProcessorInterface& processor, const juce::XmlElement& root,
                                            const juce::ValueTree& tree, ZRTPresetActions& actions, ZRTSessionInfo& session)
{
    if (const auto* sessionXml = ZRTPresetXml::findChildIgnoringCase (root, ZRTSessionInfo::mSessionInfoChunkName))
        session.restoreFrom (juce::ValueTree::fromXml (*sessionXml));
    else
        processor.getLogStream() << ZRTLoggerStream::warn << "Host state has no \"SessionInfo\": the session and its locks are kept";

    // These defaults hold when the preset-record element is missing; the file then stays empty and
    // names nothing.
    juce::File file;
    juce::String name = ZRTCurrentPresetInfo::DEFAULT_NAME;
    juce::String pack = "User";
    juce::String uid = ZRTCurrentPresetInfo::DEFAULT_UID;

    if (const auto* presetMeta = ZRTPresetXml::findChildIgnoringCase (root, SessionPresetMetaTag))
    {
        const auto path = presetMeta->getStringAttribute (presetFilePathAttribute);

        // A relative path would be taken from the host's working folder: it names nothing of ours.
        if (juce::File::isAbsolutePath (path))
            file = juce::File (path);
        else if (path.isNotEmpty())
            processor.getLogStream() << ZRTLoggerStream::warn << "Host state: ignored a preset path that is not absolute: " << path;

        // A missing attribute gives the default name. An attribute stored empty stays empty,
        // unless the saved path names an existing file, whose base name is used instead.
        name = presetMeta->getStringAttribute (presetFileNameAttribute, ZRTCurrentPresetInfo::DEFAULT_NAME);

        if (name.isEmpty() && file.getFullPathName().isNotEmpty() && file.exists())
            name = file.getFileNameWithoutExtension();

        pack = presetMeta->getStringAttribute (presetFilePackAttribute, "User");
        uid = presetMeta->getStringAttribute (presetFileUidAttribute, ZRTCurrentPresetInfo::DEFAULT_UID);
    }
    else
    {
        processor.getLogStream() << ZRTLoggerStream::warn << "Host state has no \"" << SessionPresetMetaTag
                                 << "\": the preset record takes its defaults";
    }

    actions.setCurrentPresetData (tree, true, file, name, uid, pack);

    // The restored session tells which file each node was loaded from; what the instance held
    // before belongs to the state just replaced.
    if (auto* presets = processor.getPresetManagerInterface())
        if (auto* subPresets = presets->getSubPresetActions())
            subPresets->restoreLastLoadedFromSession();
}

//==============================================================================
void ZRTDeferredStateRestore::post (const void* data, int sizeInBytes, bool waitUntilApplied)
{
    // Each posted block gets a generation number; a waiter returns once mSettledGeneration reaches
    // its number, whether that block was applied, superseded by a newer one or discarded.
    juce::uint64 generation = 0;

    {
        const std::lock_guard<std::mutex> lock (mPendingLock);
        // The bytes are copied, so the caller's buffer need not outlive the call; a newer post
        // replaces a block not yet applied, and a negative size counts as 0.
        mPending.emplace (data, static_cast<size_t> (juce::jmax (0, sizeInBytes)));
        generation = ++mGeneration;
    }

    // Needs the object to be owned by a std::shared_ptr; through the weak pointer, a callback that
    // runs after the object is gone does nothing.
    std::weak_ptr<ZRTDeferredStateRestore> weakThis = shared_from_this();

    // Each post queues a callback, but a callback that finds no pending block returns, so a burst
    // of posts is applied once, with the newest block. If the call cannot be queued, the block
    // stays pending and post returns without waiting.
    if (! juce::MessageManager::callAsync ([weakThis]
                                           {
                                               if (auto self = weakThis.lock())
                                                   self->_applyPending();
                                           }))
        return;

    if (! waitUntilApplied)
        return;

    std::unique_lock<std::mutex> lock (mPendingLock);
    // Bounded by MAX_WAIT_MS; after that, post returns even if the block is still unapplied.
    mApplied.wait_for (lock, std::chrono::milliseconds (MAX_WAIT_MS),
                       [this, generation] { return mSettledGeneration >= generation; });
}

void ZRTDeferredStateRestore::discardPending()
{
    {
        const std::lock_guard<std::mutex> lock (mPendingLock);
        mPending.reset();
        // Settling the latest generation releases every waiting post, since none waits for a
        // higher number.
        mSettledGeneration = ++mGeneration;
    }

    mApplied.notify_all();
}

// Hands out a copy of the block still waiting to be applied; with none pending, it returns false
// and leaves destData untouched.
bool ZRTDeferredStateRestore::copyPending (juce::MemoryBlock& destData) const
{
    const std::lock_guard<std::mutex> lock (mPendingLock);

    if (! mPending.has_value())
        return false;

    // Copied through the constructor: assigning an empty block hands memcpy a null pointer.
    destData = juce::MemoryBlock (mPending->getData(), mPending->getSize());
    return true;
}

void ZRTDeferredStateRestore::cancel()
{
    // Taking mApplyLock waits for any restore in progress to finish; with mCancelled set, every
    // later _applyPending returns at once.
    const juce::ScopedLock applying (mApplyLock);
    mCancelled = true;
    discardPending();
}

bool ZRTDeferredStateRestore::isRealtimeThread() noexcept
{
    // Tells whether the calling thread runs under a POSIX real-time scheduling policy; a failed
    // query counts as not real time.
    int policy = 0;
    sched_param parameters {};

    if (pthread_getschedparam (pthread_self(), &policy, &parameters) != 0)
        return false;

    return policy == SCHED_FIFO || policy == SCHED_RR;
}

void ZRTDeferredStateRestore::_applyPending()
{
    // mApplyLock serialises applies with one another and with cancel, while mPendingLock is held
    // only around the copies, so a long restore does not block post or copyPending.
    const juce::ScopedLock applying (mApplyLock);

    if (mCancelled)
        return;

    juce::MemoryBlock block;
    juce::uint64 generation = 0;

    {
        const std::lock_guard<std::mutex> lock (mPendingLock);

        if (! mPending.has_value())
            return;

        block = juce::MemoryBlock (mPending->getData(), mPending->getSize());
        // Read together with the copy, so that afterwards it shows whether a newer block arrived
        // during the restore.
        generation = mGeneration;
    }

    // The result is not checked: a refused block is settled and dropped like an applied one.
    ZRTProcessorStateChunk::restore (*mProcessor, block.getData(), static_cast<int> (block.getSize()));

    {
        // Kept until now so that a save during the restore reports it; a newer block stays.
        const std::lock_guard<std::mutex> lock (mPendingLock);

        if (mGeneration == generation)
            mPending.reset();

        // jmax keeps the settled number from going backwards when discardPending has already
        // settled a later generation.
        mSettledGeneration = juce::jmax (mSettledGeneration, generation);
    }

    mApplied.notify_all();
}
