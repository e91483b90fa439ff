#pragma once

#include <type_traits>

/** A program-wide constant that is made the first time it is read rather than during static
    initialisation (typefaces and fonts need the platform's font machinery, which must not run
    while the bundle is still being loaded).

    It stands where a plain constant would: it converts to `const T&`, so it can be passed to
    any function taking a T, and `->` reaches the members of the object (or, for a
    reference-counted pointer, of the object it points to). `get()` or `()` give the object.
    The maker is a function that holds the object in a function-local static, so the first
    read on any thread makes it exactly once; every read returns the same object. */
template <typename T>
class ZRTLazyConstant
{
public:
    using Maker = const T& (*) ();

    constexpr explicit ZRTLazyConstant (Maker maker) noexcept : mMaker (maker) {}

    const T& get() const { return mMaker(); }
    const T& operator()() const { return get(); }
    operator const T&() const { return get(); }

    decltype (auto) operator->() const
    {
        if constexpr (requires (const T& t) { t.operator->(); })
            return get();
        else
            return &get();
    }

private:
    Maker mMaker;
};
