#pragma once

#include <csignal>
#include <sys/resource.h>

namespace pellix::test
{
/** Limits the size of files this process may write, for the length of a test: a write past the
    limit fails as on a full disk (the signal such a write raises is ignored meanwhile). It holds
    for the whole process, so it suits a test in its own process rather than a forked child of a
    process whose other threads may hold locks. */
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &mPrevious);
        mPreviousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = mPrevious;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &mPrevious);
        std::signal (SIGXFSZ, mPreviousHandler);
    }

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

private:
    rlimit mPrevious {};
    void (*mPreviousHandler) (int) = nullptr;
};
} // namespace pellix::test
