#pragma once

#include <juce_core/juce_core.h>

namespace pellix::test
{
/** Points PELLIX_SUPPORT_DIR at a fresh temporary folder for its lifetime and deletes the
    folder afterwards. Restores the previous value on destruction. */
class TemporarySupportFolder
{
public:
    TemporarySupportFolder();
    ~TemporarySupportFolder();

    juce::File getRoot() const { return mRoot; }

    TemporarySupportFolder (const TemporarySupportFolder&) = delete;
    TemporarySupportFolder& operator= (const TemporarySupportFolder&) = delete;

private:
    juce::File mRoot;
    juce::String mPrevious;
    bool mHadPrevious = false;
};
} // namespace pellix::test
