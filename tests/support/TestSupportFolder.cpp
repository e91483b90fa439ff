#include "support/TestSupportFolder.h"

#include <cstdlib>

namespace pellix::test
{
TemporarySupportFolder::TemporarySupportFolder()
{
    if (const char* previous = std::getenv ("PELLIX_SUPPORT_DIR"))
    {
        mHadPrevious = true;
        mPrevious = previous;
    }
    mRoot = juce::File::getSpecialLocation (juce::File::tempDirectory)
                .getChildFile ("pellix-test-" + juce::String (juce::Time::currentTimeMillis()) + "-"
                               + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    mRoot.createDirectory();
    ::setenv ("PELLIX_SUPPORT_DIR", mRoot.getFullPathName().toRawUTF8(), 1);
}

TemporarySupportFolder::~TemporarySupportFolder()
{
    if (mHadPrevious)
        ::setenv ("PELLIX_SUPPORT_DIR", mPrevious.toRawUTF8(), 1);
    else
        ::unsetenv ("PELLIX_SUPPORT_DIR");
    mRoot.deleteRecursively();
}
} // namespace pellix::test
