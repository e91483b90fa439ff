#include "ui/foundation/ZRTScaledImage.h"

#include "core/ZRTJoinableThread.h"
#include "core/ZRTLingeringThreads.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
/** The decodes asked for ahead of use, shared by the preload thread and the images it decodes
    for, so that a thread still decoding when they go touches nothing freed. */
struct PreloadQueue
{
    struct Preload
    {
        const void* data;
        int dataSize;
        juce::Image image;
        bool done;
    };

    std::mutex lock;
    std::condition_variable changed; // a preload queued or decoded, or the thread told to stop
    std::vector<Preload> preloads;
    bool threadStarted = false;
    bool stopping = false;

    /** The preload thread: decodes the queued bytes in turn until told to stop. */
    static void run (const std::shared_ptr<PreloadQueue>& queue)
    {
        std::unique_lock<std::mutex> held (queue->lock);

        for (;;)
        {
            const auto undecoded = [&queue]
            {
                return std::find_if (queue->preloads.begin(), queue->preloads.end(), [] (const Preload& p) { return ! p.done; });
            };

            queue->changed.wait (held, [&] { return queue->stopping || undecoded() != queue->preloads.end(); });

            if (queue->stopping)
                return;

            const auto* data = undecoded()->data;
            const auto dataSize = undecoded()->dataSize;
            held.unlock();

            // The readers the image cache decodes with, in the same order.
            auto image = juce::ImageFileFormat::loadFrom (data, (size_t) juce::jmax (0, dataSize));

            held.lock();

            for (auto& pending : queue->preloads)
            {
                if (pending.data == data)
                {
                    pending.image = std::move (image);
                    pending.done = true;
                }
            }

            queue->changed.notify_all();
        }
    }
};

/** Holds one more reference to every image a scaled image has decoded, for the rest of the
    process. The image cache lets go of an image that only it references once its timeout has
    passed, so without this every editor opened a few seconds after the last one closed would
    decode the same bytes again. Held here, the cache keeps handing out the one decoded image.

    It also keeps the last rescaled copy of each image: every editor builds its own scaled
    images, and an editor opened again at the same size and display scale would otherwise
    resample the whole image again before its first paint.

    And it decodes images ahead of the first editor on a thread of its own: decoding the
    backplate takes longer than the rest of the first open together. The thread only decodes;
    the image enters the framework's cache on the thread that first asks for it, so the cache
    is never built or filled from a thread that may outlive it at shutdown. */
class ImagesKeptForProcess final : private juce::DeletedAtShutdown
{
public:
    ImagesKeptForProcess() = default;

    ~ImagesKeptForProcess() override
    {
        // The framework shuts down here when a host lets go of the last instance, and the host
        // waits for that. A decode cannot be cut short, and on a loaded machine it takes as long
        // as the processor lets it (far longer than the rest of an unload): the thread is told
        // to stop and left to end on its own, holding the queue it uses.
        {
            const std::lock_guard<std::mutex> held (mQueue->lock);
            mQueue->stopping = true;
        }

        mQueue->changed.notify_all();

        if (mThread != nullptr)
        {
            std::vector<std::unique_ptr<ZRTJoinableThread>> threads;
            threads.push_back (std::move (mThread));
            ZRTLingeringThreads::adopt (std::move (threads));
        }

        clearSingletonInstance();
    }

    /** Starts decoding the bytes on the preload thread, unless they are decoded or queued. */
    void preload (const void* data, int dataSize)
    {
        {
            const std::lock_guard<std::mutex> held (mQueue->lock);

            for (const auto& pending : mQueue->preloads)
                if (pending.data == data)
                    return;

            mQueue->preloads.push_back ({ data, dataSize, {}, false });

            if (mThread == nullptr)
            {
                mThread = std::make_unique<ZRTJoinableThread> ("Pellix preload", [queue = mQueue] { PreloadQueue::run (queue); });
                mQueue->threadStarted = mThread->isStarted();
            }
        }

        mQueue->changed.notify_all();
    }

    /** Waits for a preload of these bytes to finish and takes its image (null without one).
        Waiting is never longer than decoding here would take. */
    juce::Image takePreloaded (const void* data)
    {
        std::unique_lock<std::mutex> held (mQueue->lock);
        auto& preloads = mQueue->preloads;
        const auto find = [&preloads, data] { return std::find_if (preloads.begin(), preloads.end(), [data] (const auto& p) { return p.data == data; }); };

        if (find() == preloads.end())
            return {};

        // Without a thread (the system refused one) the caller decodes the bytes itself.
        mQueue->changed.wait (held, [&] { return find() == preloads.end() || find()->done || ! mQueue->threadStarted; });

        const auto pending = find();

        if (pending == preloads.end())
            return {};

        auto image = std::move (pending->image);
        preloads.erase (pending);
        return image;
    }

    void keepDecoded (const juce::Image& image)
    {
        const juce::ScopedLock lock (mLock);

        for (const auto& kept : mDecoded)
            if (kept.getPixelData() == image.getPixelData())
                return;

        mDecoded.push_back (image);
    }

    /** The last rescaled copy of `decoded` made here if it has this size, else null. */
    juce::Image findRescaled (const juce::Image& decoded, int width, int height)
    {
        const juce::ScopedLock lock (mLock);

        for (const auto& kept : mRescaled)
            if (kept.source == decoded.getPixelData())
                return kept.image.getWidth() == width && kept.image.getHeight() == height ? kept.image : juce::Image();

        return {};
    }

    void keepRescaled (const juce::Image& decoded, const juce::Image& rescaled)
    {
        const juce::ScopedLock lock (mLock);

        for (auto& kept : mRescaled)
        {
            if (kept.source == decoded.getPixelData())
            {
                kept.image = rescaled;
                return;
            }
        }

        mRescaled.push_back ({ decoded.getPixelData(), rescaled });
    }

    JUCE_DECLARE_SINGLETON (ImagesKeptForProcess, false)

private:
    struct Rescaled
    {
        // The decoded image's data, held alive in mDecoded, so the address stays its own.
        const juce::ImagePixelData* source;
        juce::Image image;
    };

    juce::CriticalSection mLock;
    std::vector<juce::Image> mDecoded;
    std::vector<Rescaled> mRescaled;
    const std::shared_ptr<PreloadQueue> mQueue = std::make_shared<PreloadQueue>();
    std::unique_ptr<ZRTJoinableThread> mThread;
};

JUCE_IMPLEMENT_SINGLETON (ImagesKeptForProcess)
} // namespace

namespace
{
/** The cache's key for embedded bytes, as getFromMemory makes it. */
juce::int64 cacheKeyFor (const void* data)
{
    return (juce::int64) (juce::pointer_sized_int) data;
}
} // namespace

void ZRTScaledImage::preloadDecodedImage (const void* data, int dataSize)
{
    if (data != nullptr && dataSize > 0 && ! juce::ImageCache::getFromHashCode (cacheKeyFor (data)).isValid())
        ImagesKeptForProcess::getInstance()->preload (data, dataSize);
}

juce::Image ZRTScaledImage::getDecodedImage (const void* data, int dataSize)
{
    auto& kept = *ImagesKeptForProcess::getInstance();

    const auto key = cacheKeyFor (data);
    auto decoded = juce::ImageCache::getFromHashCode (key);

    if (! decoded.isValid())
    {
        decoded = kept.takePreloaded (data);

        if (decoded.isValid())
            juce::ImageCache::addImageToCache (decoded, key);
        else
            decoded = juce::ImageCache::getFromMemory (data, dataSize);
    }

    if (decoded.isValid())
        kept.keepDecoded (decoded);

    return decoded;
}

void ZRTScaledImage::_updateImage()
{
    if (imageData == nullptr || bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;

    const auto targetWidth = std::isfinite (scale) ? juce::roundToInt (bounds.getWidth() * scale) : 0;
    const auto targetHeight = std::isfinite (scale) ? juce::roundToInt (bounds.getHeight() * scale) : 0;

    if (targetWidth <= 0 || targetHeight <= 0)
    {
        image = {};
        return;
    }

    const auto decoded = getDecodedImage (imageData, imageDataSize);

    if (! decoded.isValid())
    {
        image = {};
        return;
    }

    auto& kept = *ImagesKeptForProcess::getInstance();
    image = kept.findRescaled (decoded, targetWidth, targetHeight);

    if (! image.isValid())
    {
        image = decoded.rescaled (targetWidth, targetHeight, juce::Graphics::highResamplingQuality);
        kept.keepRescaled (decoded, image);
    }
}
