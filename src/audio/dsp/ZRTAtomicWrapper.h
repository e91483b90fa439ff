#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

/** A std::atomic that can be copied, compared and converted to and from a juce::var, so that it
    can be the value type of a juce::CachedValue: the message thread stores through the
    CachedValue's listener while the audio thread loads, with the given memory orders. */
template <typename T,
          std::memory_order loadOrder = std::memory_order_relaxed,
          std::memory_order storeOrder = std::memory_order_relaxed>
class ZRTAtomicWrapper
{
public:
    ZRTAtomicWrapper() noexcept : mValue (T {}) {}
    ZRTAtomicWrapper (T value) noexcept : mValue (value) {}
    ZRTAtomicWrapper (const ZRTAtomicWrapper& other) noexcept : mValue (other.load()) {}

    ZRTAtomicWrapper& operator= (const ZRTAtomicWrapper& other) noexcept
    {
        store (other.load());
        return *this;
    }

    ZRTAtomicWrapper& operator= (T value) noexcept
    {
        store (value);
        return *this;
    }

    T load() const noexcept { return mValue.load (loadOrder); }
    void store (T value) noexcept { mValue.store (value, storeOrder); }
    operator T() const noexcept { return load(); }

    bool operator== (const ZRTAtomicWrapper& other) const noexcept { return load() == other.load(); }
    bool operator!= (const ZRTAtomicWrapper& other) const noexcept { return load() != other.load(); }

private:
    std::atomic<T> mValue;
};

namespace juce
{
/** Converts the wrapped value through its plain type; a property of another type is converted
    the way juce::var converts it (e.g. a non-numeric string reads as 0). */
template <typename T, std::memory_order L, std::memory_order S>
struct VariantConverter<ZRTAtomicWrapper<T, L, S>>
{
    static ZRTAtomicWrapper<T, L, S> fromVar (const var& v) { return ZRTAtomicWrapper<T, L, S> (static_cast<T> (v)); }
    static var toVar (const ZRTAtomicWrapper<T, L, S>& w) { return var (w.load()); }
};
} // namespace juce
