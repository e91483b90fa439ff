#pragma once

#include "support/TemporaryFolder.h"

namespace pellix::test
{
/** Points PELLIX_SUPPORT_DIR at a fresh temporary folder for its lifetime and deletes the
    folder afterwards. Restores the previous value on destruction. */
class TemporarySupportFolder
{
public:
    TemporarySupportFolder();
    ~TemporarySupportFolder();

    juce::File getRoot() const { return mFolder.getRoot(); }

    TemporarySupportFolder (const TemporarySupportFolder&) = delete;
    TemporarySupportFolder& operator= (const TemporarySupportFolder&) = delete;

private:
    TemporaryFolder mFolder;
    juce::String mPrevious;
    bool mHadPrevious = false;
};
} // namespace pellix::test
