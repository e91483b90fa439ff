#pragma once

#include <juce_core/juce_core.h>

namespace pellix::test
{
/** A folder of its own below the system's temporary folder, deleted with everything in it on
    destruction. The name is made by mkdtemp, so tests that ctest runs side by side in separate
    processes never share one. */
class TemporaryFolder
{
public:
    explicit TemporaryFolder (const juce::String& prefix = "pellix-test");
    ~TemporaryFolder();

    const juce::File& getRoot() const { return mRoot; }
    juce::File file (const juce::String& name) const { return mRoot.getChildFile (name); }

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

private:
    juce::File mRoot;
};
} // namespace pellix::test
