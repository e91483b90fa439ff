/*
 * Saves PELLIX_SUPPORT_DIR, points it at the member folder, and puts back or removes the old value
 * on destruction.
 */
#include "support/TestSupportFolder.h"

#include <cstdlib>

namespace pellix::test
{
TemporarySupportFolder::TemporarySupportFolder()
{
    if (const char* previous = std::getenv ("PELLIX_SUPPORT_DIR"))
    {
        // A separate flag lets a variable that was set but empty be restored rather than removed.
        mHadPrevious = true;
        mPrevious = previous;
    }
    ::setenv ("PELLIX_SUPPORT_DIR", mFolder.getRoot().getFullPathName().toRawUTF8(), 1);
}

TemporarySupportFolder::~TemporarySupportFolder()
{
    if (mHadPrevious)
        ::setenv ("PELLIX_SUPPORT_DIR", mPrevious.toRawUTF8(), 1);
    else
        ::unsetenv ("PELLIX_SUPPORT_DIR");
}
} // namespace pellix::test
