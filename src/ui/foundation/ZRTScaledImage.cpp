#include "ui/foundation/ZRTScaledImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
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
class ImagesKeptForProcess final : private juce::DeletedAtShutdown,
                                   private juce::Thread
{
public:
    ImagesKeptForProcess() : juce::Thread ("Pellix image preload") {}

    ~ImagesKeptForProcess() override
    {
        // Decoding cannot be cut short; it ends within a fraction of a second.
        stopThread (-1);
        clearSingletonInstance();
    }

    /** Starts decoding the bytes on the preload thread, unless they are decoded or queued. */
    void preload (const void* data, int dataSize)
    {
        {
            const juce::ScopedLock lock (mLock);

            for (const auto& pending : mPreloads)
                if (pending.data == data)
                    return;

            mPreloads.push_back ({ data, dataSize, {}, false });
        }

        if (! isThreadRunning())
            startThread (juce::Thread::Priority::low);

        notify();
    }

    /** Waits for a preload of these bytes to finish and takes its image (null without one).
        Waiting is never longer than decoding here would take. */
    juce::Image takePreloaded (const void* data)
    {
        for (;;)
        {
            {
                const juce::ScopedLock lock (mLock);
                auto pending = std::find_if (mPreloads.begin(), mPreloads.end(), [data] (const Preload& p) { return p.data == data; });

                if (pending == mPreloads.end())
                    return {};

                if (pending->done || ! isThreadRunning())
                {
                    auto image = std::move (pending->image);
                    mPreloads.erase (pending);
                    return image;
                }
            }

            mPreloadDone.wait (50);
        }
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
    struct Preload
    {
        const void* data;
        int dataSize;
        juce::Image image;
        bool done;
    };

    void run() override
    {
        while (! threadShouldExit())
        {
            const void* data = nullptr;
            int dataSize = 0;

            {
                const juce::ScopedLock lock (mLock);

                for (const auto& pending : mPreloads)
                {
                    if (! pending.done)
                    {
                        data = pending.data;
                        dataSize = pending.dataSize;
                        break;
                    }
                }
            }

            if (data == nullptr)
            {
                wait (-1);
                continue;
            }

            // The readers the image cache decodes with, in the same order.
            auto image = juce::ImageFileFormat::loadFrom (data, (size_t) juce::jmax (0, dataSize));

            {
                const juce::ScopedLock lock (mLock);

                for (auto& pending : mPreloads)
                {
                    if (pending.data == data)
                    {
                        pending.image = std::move (image);
                        pending.done = true;
                    }
                }
            }

            mPreloadDone.signal();
        }
    }

    struct Rescaled
    {
        // The decoded image's data, held alive in mDecoded, so the address stays its own.
        const juce::ImagePixelData* source;
        juce::Image image;
    };

    juce::CriticalSection mLock;
    std::vector<juce::Image> mDecoded;
    std::vector<Rescaled> mRescaled;
    std::vector<Preload> mPreloads;
    juce::WaitableEvent mPreloadDone;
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
