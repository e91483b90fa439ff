#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace pellix::test
{
/** Sets (or, given no value, removes) an environment variable for the lifetime of the object
    and puts the previous state back afterwards. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* name, std::optional<std::string> value) : mName (name)
    {
        if (const char* previous = std::getenv (name))
            mPrevious = previous;

        if (value)
            ::setenv (name, value->c_str(), 1);
        else
            ::unsetenv (name);
    }

    ~ScopedEnvironment()
    {
        if (mPrevious)
            ::setenv (mName.c_str(), mPrevious->c_str(), 1);
        else
            ::unsetenv (mName.c_str());
    }

    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

private:
    std::string mName;
    std::optional<std::string> mPrevious;
};
} // namespace pellix::test
