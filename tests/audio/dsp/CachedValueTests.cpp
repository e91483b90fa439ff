/*
 * Tests ZRTReadOnlyCachedValue over ZRTAtomicWrapper. It follows a ValueTree property, falls back
 * to its default when the property is removed, and converts other var types. It can also be bound
 * after construction and clears its weak references when destroyed. Loads on another thread must
 * only ever see values the writer set.
 */
#include "audio/dsp/ZRTReadOnlyCachedValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using CachedInt = ZRTReadOnlyCachedValue<ZRTAtomicWrapper<int>>;
using CachedBool = ZRTReadOnlyCachedValue<ZRTAtomicWrapper<bool>>;

TEST (ReadOnlyCachedValue, FollowsPropertyAndFallsBackToDefault)
{
    juce::ValueTree tree ("Node");
    CachedInt value (tree, "Voices", 8);
    EXPECT_EQ (value.load(), 8);
    // isUsingDefault is true while the property is absent.
    EXPECT_TRUE (value.isUsingDefault());

    tree.setProperty ("Voices", 24, nullptr);
    EXPECT_EQ (value.load(), 24);

    tree.setProperty ("Other", 3, nullptr);
    EXPECT_EQ (value.load(), 24);

    tree.removeProperty ("Voices", nullptr);
    EXPECT_EQ (value.load(), 8);
}

TEST (ReadOnlyCachedValue, ConvertsForeignPropertyTypes)
{
    struct Case { juce::var property; int asInt; bool asBool; };
    // Each case gives a property with its expected int and bool. A double truncates (2.9 gives 2),
    // a non-numeric string reads 0 and false, a numeric string is parsed, and true becomes 1.
    const Case cases[] = {
        { juce::var (1), 1, true },
        { juce::var (0), 0, false },
        { juce::var (2.9), 2, true },
        { juce::var ("abc"), 0, false },
        { juce::var ("12"), 12, true },
        { juce::var (true), 1, true },
    };
    for (const auto& c : cases)
    {
        juce::ValueTree tree ("Node");
        tree.setProperty ("p", c.property, nullptr);
        CachedInt i (tree, "p", -1);
        CachedBool b (tree, "p", false);
        EXPECT_EQ (i.load(), c.asInt) << c.property.toString();
        EXPECT_EQ (b.load(), c.asBool) << c.property.toString();
    }
}

TEST (ReadOnlyCachedValue, BindLaterAndWeakReferenceDiesWithIt)
{
    juce::ValueTree tree ("Node");
    tree.setProperty ("Mode", 2, nullptr);
    juce::WeakReference<CachedInt> weak;
    {
        CachedInt value;
        value.bind (tree, "Mode", 0);
        EXPECT_EQ (value.load(), 2);
        weak = &value;
        EXPECT_NE (weak.get(), nullptr);
    }
    EXPECT_EQ (weak.get(), nullptr);
    tree.setProperty ("Mode", 3, nullptr); // no listener left behind
}

TEST (AtomicWrapper, CopiesAndComparesByValue)
{
    ZRTAtomicWrapper<int> a (5);
    ZRTAtomicWrapper<int> b (a);
    EXPECT_EQ (b.load(), 5);
    EXPECT_TRUE (a == b);
    b = 7;
    EXPECT_TRUE (a != b);
    a = b;
    EXPECT_EQ (a.load(), 7);
    // The converter turns the wrapper into a var of the held value.
    EXPECT_EQ (juce::VariantConverter<ZRTAtomicWrapper<int>>::toVar (a), juce::var (7));
}

// The message thread writes the property while an audio thread keeps loading it.
TEST (ReadOnlyCachedValueThreads, AudioThreadLoadsWhileTreeChanges)
{
    juce::ValueTree tree ("Node");
    CachedInt value (tree, "Voices", 0);
    std::atomic<bool> stop { false };
    std::atomic<int> lastSeen { 0 };

    std::thread audio ([&]
    {
        while (! stop.load())
        {
            const auto v = value.load();
            // A value outside 0 to 1000 is one the writer never set. lastSeen then latches at -1,
            // because the else branch stops updating once it is negative.
            if (v < 0 || v > 1000)
                lastSeen = -1;
            else if (lastSeen.load() >= 0)
                lastSeen = v;
        }
    });

    // Makes 1001 property changes on this thread, which the cached value follows while the other
    // thread keeps loading.
    for (int i = 0; i <= 1000; ++i)
        tree.setProperty ("Voices", i, nullptr);

    stop = true;
    audio.join();
    EXPECT_GE (lastSeen.load(), 0);
    // Once the reader has joined, the last write, 1000, must be what loads.
    EXPECT_EQ (value.load(), 1000);
}
} // namespace
