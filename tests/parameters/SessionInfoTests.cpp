// The session tree: defaults that never overwrite, restores through the XML form the processor
// state uses, locks, and the tempo multiplier the audio thread reads.

#include "parameters/ZRTSessionInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <thread>

namespace
{
// A session identifier is exactly 32 lowercase hexadecimal characters.
bool isSessionIdentifier (const juce::String& text)
{
    return text.length() == 32 && text.containsOnly ("0123456789abcdef");
}

/** The session tree as it comes back from a saved state: through XML text. */
juce::ValueTree throughXml (const juce::ValueTree& tree)
{
    // After this round trip every property comes back as text, for example false as "0". Restore
    // and the getters must therefore accept text forms.
    const auto xmlText = tree.toXmlString();
    return juce::ValueTree::fromXml (xmlText);
}
} // namespace

TEST (SessionInfo, NewInstanceHasItsDefaults)
{
    // Two fresh instances are created to show each one generates its own identifier.
    ZRTSessionInfo first (nullptr);
    ZRTSessionInfo second (nullptr);
    const auto& tree = first.mTree;

    EXPECT_EQ (tree.getType().toString(), "SessionInfo");
    EXPECT_EQ (ZRTSessionInfo::mSessionInfoChunkName, "SessionInfo");
    // Fresh defaults: multiplier 1.0, sort type 2 (the index of "recent" in the string table
    // checked below), the new-session flag set, and no children.
    EXPECT_DOUBLE_EQ (static_cast<double> (tree["GLOBAL_BPM_SCALAR"]), 1.0);
    EXPECT_EQ (static_cast<int> (tree["BROWSER_SORT_TYPE"]), 2);
    EXPECT_TRUE (static_cast<bool> (tree["IS_NEW_SESSION"]));
    EXPECT_TRUE (isSessionIdentifier (tree["SESSION_ID"].toString())) << tree["SESSION_ID"].toString();
    EXPECT_NE (first.getSessionID(), second.getSessionID());
    EXPECT_EQ (tree.getNumChildren(), 0);
    EXPECT_FLOAT_EQ (first.getTempoScalar(), 1.0f);

    // Index 0 of the sort strings is the empty string; the real choices start at 1.
    EXPECT_EQ (BROWSER_SORT_TYPE_STRINGS.at (0), "");
    EXPECT_EQ (BROWSER_SORT_TYPE_STRINGS.at (1), "alpha");
    EXPECT_EQ (BROWSER_SORT_TYPE_STRINGS.at (2), "recent");
    // Five tempo multipliers; the threaded test cycles through all of them.
    EXPECT_EQ (ZRTSessionInfoDefines::GlobalBPMScalars.size(), 5u);
}

TEST (SessionInfo, RestoreKeepsWhatWasStoredAndFillsTheRest)
{
    // Each case edits a saved copy of one fresh session and restores it into another. check
    // receives the saved ID so it can compare identifiers.
    struct Case
    {
        const char* label;
        std::function<void (juce::ValueTree&)> prepareSaved;
        std::function<void (const ZRTSessionInfo&, const juce::String& savedID)> check;
    };

    const Case cases[] = {
        { "identifier and flag are kept",
          [] (juce::ValueTree& saved) { saved.setProperty ("IS_NEW_SESSION", false, nullptr); },
          [] (const ZRTSessionInfo& s, const juce::String& savedID)
          {
              EXPECT_EQ (s.getSessionID(), savedID);
              EXPECT_FALSE (s.isNewSession());
          } },
        { "a tree without an identifier gets a new one",
          [] (juce::ValueTree& saved) { saved.removeProperty ("SESSION_ID", nullptr); },
          [] (const ZRTSessionInfo& s, const juce::String& savedID)
          {
              EXPECT_TRUE (isSessionIdentifier (s.getSessionID()));
              // A restored tree lacking SESSION_ID gets a freshly generated identifier instead of
              // keeping the saved one.
              EXPECT_NE (s.getSessionID(), savedID);
          } },
        { "a sort type stored as text stays text",
          [] (juce::ValueTree& saved) { saved.setProperty ("BROWSER_SORT_TYPE", "alpha", nullptr); },
          [] (const ZRTSessionInfo& s, const juce::String&)
          {
              // A sort type stored as text is kept as text rather than being replaced by the
              // integer default.
              EXPECT_TRUE (s.mTree["BROWSER_SORT_TYPE"].isString());
              EXPECT_EQ (s.mTree["BROWSER_SORT_TYPE"].toString(), "alpha");
          } },
        { "an empty tree gets every default",
          [] (juce::ValueTree& saved) { saved = juce::ValueTree ("SessionInfo"); },
          [] (const ZRTSessionInfo& s, const juce::String&)
          {
              EXPECT_TRUE (s.mTree.hasProperty ("GLOBAL_BPM_SCALAR"));
              EXPECT_TRUE (s.mTree.hasProperty ("BROWSER_SORT_TYPE"));
              // An empty tree counts as a new session because the flag is absent.
              EXPECT_TRUE (s.isNewSession());
              EXPECT_TRUE (isSessionIdentifier (s.getSessionID()));
          } },
        { "locks survive the restore",
          [] (juce::ValueTree& saved)
          {
              // Parameter locks are flat properties named "PARAM_LOCK_" plus the parameter's
              // string ID. Property locks live in a child named "LOCKED_PROPS_" plus the node ID.
              saved.setProperty ("PARAM_LOCK_ZRTPellixNode_Main_LPFreq", true, nullptr);
              juce::ValueTree locks ("LOCKED_PROPS_3");
              locks.setProperty ("VoiceCountOption", true, nullptr);
              saved.appendChild (locks, nullptr);
          },
          [] (const ZRTSessionInfo& s, const juce::String&)
          {
              EXPECT_TRUE (s.isParameterLocked ("ZRTPellixNode_Main_LPFreq"));
              EXPECT_TRUE (s.isPropertyLocked (3, "VoiceCountOption"));
          } },
        { "a stored tempo multiplier reaches the audio side",
          [] (juce::ValueTree& saved) { saved.setProperty ("GLOBAL_BPM_SCALAR", 2.0, nullptr); },
          [] (const ZRTSessionInfo& s, const juce::String&) { EXPECT_FLOAT_EQ (s.getTempoScalar(), 2.0f); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ZRTSessionInfo saving (nullptr);
        // createCopy, so editing the saved tree leaves the saving session's tree untouched.
        auto saved = saving.mTree.createCopy();
        const auto savedID = saving.getSessionID();
        c.prepareSaved (saved);

        ZRTSessionInfo restoring (nullptr);
        restoring.restoreFrom (throughXml (saved));
        c.check (restoring, savedID);
    }
}

TEST (SessionInfo, ParameterLocks)
{
    struct Case
    {
        const char* label;
        juce::var stored;
        bool expected;
    };

    // Lock values may be bools or their text forms, because restored trees hold text.
    const Case cases[] = {
        { "absent", juce::var(), false },
        { "false", false, false },
        { "true", true, true },
        { "text form of true", "1", true },
        { "text form of false", "0", false },
    };

    for (const auto& c : cases)
    {
        ZRTSessionInfo session (nullptr);
        if (! c.stored.isVoid())
            session.mTree.setProperty ("PARAM_LOCK_ZRTPellixNode_Main_Width", c.stored, nullptr);
        EXPECT_EQ (session.isParameterLocked ("ZRTPellixNode_Main_Width"), c.expected) << c.label;
        // A lock on Width never makes another parameter, here DryWet, read as locked.
        EXPECT_FALSE (session.isParameterLocked ("ZRTPellixNode_Main_DryWet")) << c.label;
    }

    ZRTSessionInfo session (nullptr);
    session.setParameterLocked ("ZRTPellixNode_Main_LPFreq", true);
    EXPECT_TRUE (static_cast<bool> (session.mTree["PARAM_LOCK_ZRTPellixNode_Main_LPFreq"]));
    EXPECT_TRUE (session.isParameterLocked ("ZRTPellixNode_Main_LPFreq"));
    session.setParameterLocked ("ZRTPellixNode_Main_LPFreq", false);
    EXPECT_FALSE (session.isParameterLocked ("ZRTPellixNode_Main_LPFreq"));
    // Unlocking a parameter stores false and keeps the property, unlike property locks, which are
    // removed.
    EXPECT_TRUE (session.mTree.hasProperty ("PARAM_LOCK_ZRTPellixNode_Main_LPFreq"));
}

TEST (SessionInfo, AskingAboutAPropertyLockNeverChangesTheTree)
{
    // Includes -1 and 0 to show that no node ID is treated specially.
    for (int nodeID : { 3, -1, 0 })
    {
        ZRTSessionInfo session (nullptr);
        const auto before = session.mTree.toXmlString();

        // Querying a lock must not create the node's lock child as a side effect.
        EXPECT_FALSE (session.isPropertyLocked (nodeID, "VoiceCountOption"));
        EXPECT_EQ (session.mTree.toXmlString(), before) << nodeID;
        EXPECT_FALSE (session.getLockedPropertiesOfNode (nodeID).isValid());

        session.setPropertyLocked (nodeID, "VoiceCountOption", true);
        const auto child = session.mTree.getChildWithName ("LOCKED_PROPS_" + juce::String (nodeID));
        ASSERT_TRUE (child.isValid()) << nodeID;
        // A node's first property lock appends its child at the end of the tree.
        EXPECT_EQ (session.mTree.indexOf (child), session.mTree.getNumChildren() - 1);
        EXPECT_TRUE (session.isPropertyLocked (nodeID, "VoiceCountOption"));
        EXPECT_FALSE (session.isPropertyLocked (nodeID, "FilterBypass"));

        session.setPropertyLocked (nodeID, "VoiceCountOption", false);
        EXPECT_FALSE (session.isPropertyLocked (nodeID, "VoiceCountOption"));
        EXPECT_FALSE (child.hasProperty ("VoiceCountOption")) << "unlocking removes the property";

        // Unlocking a node that never had a lock child creates nothing.
        const auto childrenBefore = session.mTree.getNumChildren();
        // nodeID + 100 never had a lock child, so unlocking it must not add one.
        session.setPropertyLocked (nodeID + 100, "VoiceCountOption", false);
        EXPECT_EQ (session.mTree.getNumChildren(), childrenBefore);
    }

    ZRTSessionInfo session (nullptr);
    // A negative ID appears in the child name unchanged: "LOCKED_PROPS_-1".
    session.setPropertyLocked (-1, "X", true);
    EXPECT_TRUE (session.mTree.getChildWithName ("LOCKED_PROPS_-1").isValid());
}

TEST (SessionInfo, NewSessionFlag)
{
    ZRTSessionInfo session (nullptr);
    int notifications = 0;

    // Counts only IS_NEW_SESSION property changes.
    struct Counter final : juce::ValueTree::Listener
    {
        explicit Counter (int& n) : count (n) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
        {
            if (property.toString() == "IS_NEW_SESSION")
                ++count;
        }
        int& count;
    } counter (notifications);

    session.mTree.addListener (&counter);
    session.clearNewSessionFlag();
    // The second clear writes the value the flag already has, and a ValueTree does not notify for
    // an unchanged value, so the count stays at 1.
    session.clearNewSessionFlag();
    session.mTree.removeListener (&counter);

    EXPECT_FALSE (session.isNewSession());
    EXPECT_EQ (notifications, 1);
}

TEST (SessionInfo, TempoMultiplierMirrorsTheTree)
{
    struct Case
    {
        const char* label;
        juce::var stored;
        float expected;
    };

    // Zero, negative, NaN, infinite and non-numeric text all read as 1.0, while text that parses,
    // such as "4", is accepted.
    const Case cases[] = {
        { "menu choice", 0.25, 0.25f },
        { "text form", "4", 4.0f },
        { "absent", juce::var(), 1.0f },
        { "zero", 0.0, 1.0f },
        { "negative", -2.0, 1.0f },
        { "not a number", std::numeric_limits<double>::quiet_NaN(), 1.0f },
        { "infinite", std::numeric_limits<double>::infinity(), 1.0f },
        { "garbage text", "fast", 1.0f },
    };

    for (const auto& c : cases)
    {
        ZRTSessionInfo session (nullptr);
        // Storing 2.0 first means a case expecting 1.0 proves the read fell back, rather than
        // showing a stale value.
        session.mTree.setProperty ("GLOBAL_BPM_SCALAR", 2.0, nullptr);
        if (c.stored.isVoid())
            session.mTree.removeProperty ("GLOBAL_BPM_SCALAR", nullptr);
        else
            session.mTree.setProperty ("GLOBAL_BPM_SCALAR", c.stored, nullptr);

        EXPECT_FLOAT_EQ (session.getTempoScalar(), c.expected) << c.label;
    }

    // Replacing the whole tree handle (as a restore by assignment does) is followed too.
    ZRTSessionInfo session (nullptr);
    juce::ValueTree replacement ("SessionInfo");
    replacement.setProperty ("GLOBAL_BPM_SCALAR", 0.5, nullptr);
    // Assigning a new handle replaces the whole tree, and the read follows its 0.5 instead of the
    // old default.
    session.mTree = replacement;
    EXPECT_FLOAT_EQ (session.getTempoScalar(), 0.5f);
}

TEST (SessionInfoThreads, AudioThreadReadsTheMultiplierWhileTheMenuChangesIt)
{
    ZRTSessionInfo session (nullptr);
    std::atomic<bool> running { true };
    std::atomic<int> unexpected { 0 };

    std::thread audio ([&]
    {
        while (running.load())
        {
            // Every read must return one of the five values being written; anything else, such as
            // a torn or intermediate value, is counted.
            const auto scalar = session.getTempoScalar();
            if (scalar != 0.25f && scalar != 0.5f && scalar != 1.0f && scalar != 2.0f && scalar != 4.0f)
                ++unexpected;
        }
    });

    // 2000 writes cycle i % 5 through the five multipliers while the audio thread reads.
    for (int i = 0; i < 2000; ++i)
        session.mTree.setProperty (ZRTSessionInfoDefines::GlobalBPMScalar,
                                   static_cast<double> (ZRTSessionInfoDefines::GlobalBPMScalars[static_cast<std::size_t> (i % 5)]), nullptr);

    running.store (false);
    audio.join();
    EXPECT_EQ (unexpected.load(), 0);
}
