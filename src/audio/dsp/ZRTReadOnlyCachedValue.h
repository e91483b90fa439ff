#pragma once

#include "audio/dsp/ZRTAtomicWrapper.h"

#include <juce_data_structures/juce_data_structures.h>

/** Follows one property of a node's value tree and offers it to the audio thread as a single
    atomic load. W is a ZRTAtomicWrapper.

    Binding (referTo) and destruction happen on the message thread, where the CachedValue
    listener also stores each change; load() may be called from any thread and never blocks.
    Writing goes through the value tree, not through this object. */
template <typename W>
class ZRTReadOnlyCachedValue : public juce::CachedValue<W>
{
public:
    using Base = juce::CachedValue<W>;
    using ValueType = decltype (std::declval<const W&>().load());

    ZRTReadOnlyCachedValue() = default;

    ZRTReadOnlyCachedValue (juce::ValueTree& tree, const juce::Identifier& property, const W& fallback)
        : Base (tree, property, nullptr, fallback)
    {
    }

    ~ZRTReadOnlyCachedValue()
    {
        // Weak references die before the CachedValue part lets go of the tree and identifier.
        masterReference.clear();
    }

    /** Message thread: binds to a property with the value to use while it is missing. */
    void bind (juce::ValueTree& tree, const juce::Identifier& property, const W& fallback)
    {
        Base::referTo (tree, property, nullptr, fallback);
    }

    /** Any thread: the latest value, one atomic load. */
    ValueType load() const noexcept
    {
        return const_cast<ZRTReadOnlyCachedValue*> (this)->Base::operator*().load();
    }

    operator ValueType() const noexcept { return load(); }

    using Base::forceUpdateOfCachedValue;
    using Base::getDefault;
    using Base::getPropertyID;
    using Base::getValueTree;
    using Base::isUsingDefault;
    using Base::referTo;

private:
    // Read-only: hide the base's writers.
    ZRTReadOnlyCachedValue& operator= (const W&) = delete;
    using Base::resetToDefault;
    using Base::setValue;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ZRTReadOnlyCachedValue)
    JUCE_DECLARE_NON_COPYABLE (ZRTReadOnlyCachedValue)
};
