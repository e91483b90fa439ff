// What opening the editor makes once per process and must not make again: the decoded backplate
// stays in the image cache after the cache's timeout, and neither the first open nor its paint
// reads the system's font folders (the interface writes only in the embedded faces).
#include "EditorTestRig.h"

#include "support/ChildTestProcess.h"
#include "support/GuiTestSupport.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

#include <BinaryData.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace pellix::test
{
namespace
{
juce::Image paintEditor (juce::Component& editor)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
    return image;
}

/** Tells whether an image's pixel data has been deleted, without holding a reference to it. */
class PixelDataDeletionWatch final : private juce::ImagePixelData::Listener
{
public:
    explicit PixelDataDeletionWatch (juce::ImagePixelData* data) : mData (data) { mData->listeners.add (this); }

    ~PixelDataDeletionWatch() override
    {
        if (! mDeleted)
            mData->listeners.remove (this);
    }

    bool deleted() const noexcept { return mDeleted; }

private:
    void imageDataChanged (juce::ImagePixelData*) override {}
    void imageDataBeingDeleted (juce::ImagePixelData*) override { mDeleted = true; }

    juce::ImagePixelData* mData;
    bool mDeleted = false;
};

juce::Image cachedBackplate()
{
    return juce::ImageCache::getFromMemory (BinaryData::Pellix_Backplate_png, BinaryData::Pellix_Backplate_pngSize);
}
} // namespace

TEST (EditorOpenResources, BackplateStaysDecodedInTheImageCacheAfterTheCacheTimeout)
{
    EditorRig rig;
    paintEditor (rig.openEditor());

    // The open decoded the backplate into the cache; watched from here without a reference.
    auto* decoded = cachedBackplate().getPixelData();
    ASSERT_NE (decoded, nullptr);
    const PixelDataDeletionWatch watch (decoded);

    rig.closeEditor();

    // What the cache's timer does once the timeout has passed: drop every image that only the
    // cache holds.
    juce::ImageCache::releaseUnusedImages();
    ASSERT_FALSE (watch.deleted()) << "the cache let the decoded backplate go";

    // The next open draws from that same decoded image, decoding nothing.
    const auto reopened = paintEditor (rig.openEditor());
    const auto afterReopen = cachedBackplate();
    EXPECT_EQ (afterReopen.getPixelData(), decoded);
    EXPECT_FALSE (watch.deleted());

    // Still drawn: the panel's middle shows artwork, not the empty window.
    EXPECT_FALSE (isFullyTransparent (reopened));
}

namespace
{
constexpr const char* childFlag = "PELLIX_TEST_FONT_FOLDER_CHILD";

/** Reports whether anything opened a folder, or a file in it, since the watch began. */
class FolderOpenWatch
{
public:
    explicit FolderOpenWatch (const juce::File& folder) : mFd (inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
    {
        if (mFd >= 0)
            mWatch = inotify_add_watch (mFd, folder.getFullPathName().toRawUTF8(), IN_OPEN | IN_ACCESS);
    }

    ~FolderOpenWatch()
    {
        if (mFd >= 0)
            ::close (mFd);
    }

    bool isWatching() const noexcept { return mFd >= 0 && mWatch >= 0; }

    bool wasOpened()
    {
        alignas (inotify_event) char buffer[4096];
        bool opened = false;

        while (::read (mFd, buffer, sizeof (buffer)) > 0)
            opened = true;

        return opened;
    }

private:
    int mFd;
    int mWatch = -1;
};
} // namespace

// Runs in a fresh process started by the test below, where nothing has touched fonts yet; the
// framework reads its font folders from JUCE_FONT_PATH, which the parent points at a folder of
// its own.
TEST (EditorOpenResourcesChild, OpenAndPaintWithoutReadingTheFontFolders)
{
    if (! isChildTestProcess (childFlag))
        GTEST_SKIP() << "runs only as the child of EditorOpenResources.FirstOpenReadsNoSystemFontFolder";

    const juce::File folder (juce::String::fromUTF8 (std::getenv ("JUCE_FONT_PATH")));
    FolderOpenWatch watch (folder);
    ASSERT_TRUE (watch.isWatching());

    {
        EditorRig rig;
        EXPECT_FALSE (isFullyTransparent (paintEditor (rig.openEditor())));
    }

    EXPECT_FALSE (watch.wasOpened()) << "opening the editor scanned the system's font folders";

    // The watch sees the framework's scan when it does happen.
    EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains ("DejaVu Sans"));
    EXPECT_TRUE (watch.wasOpened());
}

TEST (EditorOpenResources, FirstOpenReadsNoSystemFontFolder)
{
    TemporaryFolder fonts;
    // A real face, so that the framework has a fallback should it scan after all.
    ASSERT_TRUE (fonts.getRoot().getChildFile ("fallback.ttf").replaceWithData (BinaryData::DejaVuSans_ttf,
                                                                                 (size_t) BinaryData::DejaVuSans_ttfSize));

    const ScopedEnvironment fontPath ("JUCE_FONT_PATH", fonts.getRoot().getFullPathName().toStdString());

    const auto child = runChildTests ("EditorOpenResourcesChild.*", childFlag);
    EXPECT_TRUE (child.passed()) << child.output;
}
} // namespace pellix::test
