/*
 * Makes a uniquely named folder below the system temporary folder with mkdtemp, and deletes it
 * with its contents on destruction.
 */
#include "support/TemporaryFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace pellix::test
{
TemporaryFolder::TemporaryFolder (const juce::String& prefix)
{
    const auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile (prefix + "-XXXXXX")
                             .getFullPathName()
                             .toStdString();
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, null-terminated copy.
    std::vector<char> path (pattern.begin(), pattern.end());
    path.push_back ('\0');

    // Throwing here leaves no object, so no destructor runs and nothing is deleted.
    if (::mkdtemp (path.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary folder from " + pattern);

    mRoot = juce::File (juce::String::fromUTF8 (path.data()));
}

TemporaryFolder::~TemporaryFolder()
{
    mRoot.deleteRecursively();
}
} // namespace pellix::test
