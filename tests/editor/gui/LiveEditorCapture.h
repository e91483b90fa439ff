#pragma once

// What the window tests need to look at an editor while audio runs: a host's audio thread, and
// a capture that waits for a condition rather than for a still picture (a live editor never
// stands still).

#include "host/DisplayCapture.h"

#include <juce_audio_processors/juce_audio_processors.h>
// Here, ahead of the window tests' Xlib headers, whose macros (KeyPress, None...) break the
// framework's headers when these come later in the same compilation.
#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace pellix::test
{
/** Blocks of noise through the instance on a thread of its own, as a host's audio thread. */
class AudioThread
{
public:
    explicit AudioThread (juce::AudioProcessor& processor) : mProcessor (processor)
    {
        mProcessor.setPlayConfigDetails (2, 2, 48000.0, 256);
        mProcessor.prepareToPlay (48000.0, 256);
        mThread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        mRunning = false;
        mThread.join();
        mProcessor.releaseResources();
    }

    int getBlocks() const noexcept { return mBlocks.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (7);

        while (mRunning)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (channel, i, random.nextFloat() * 0.5f - 0.25f);
            {
                const juce::ScopedLock lock (mProcessor.getCallbackLock());
                mProcessor.processBlock (buffer, midi);
            }
            ++mBlocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    juce::AudioProcessor& mProcessor;
    std::atomic<bool> mRunning { true };
    std::atomic<int> mBlocks { 0 };
    std::thread mThread;
};

/** Shows `content` in a window of its own and captures its area until it is painted and
    `isReady` accepts the capture (at most `timeoutMs`); returns the last capture. */
inline juce::Image captureWhenReady (juce::Component& content, int timeoutMs, const std::function<bool (const juce::Image&)>& isReady)
{
    if (! content.isOnDesktop())
        content.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    content.setVisible (true);

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    juce::Image latest;

    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        // Tests running beside this one may open windows over it at any time: it is brought
        // back on top until its capture is taken.
        content.toFront (false);
        host::runMessageLoopFor (50);
        latest = host::captureScreenArea (content.getScreenBounds());
        if (latest.isValid() && ! host::looksUnpainted (latest) && isReady (latest))
            break;
    }

    return latest;
}

/** Whether some pixel of `area` lies within `tolerance` of `colour` in each of R, G and B. */
inline bool containsColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                return true;
        }
    return false;
}

/** The modulation bypass button's power icon in the product's purple: the product view shows. */
inline bool showsTheProductView (const juce::Image& image, juce::Point<int> origin = {})
{
    return containsColour (image, juce::Rectangle<int> (6, 30, 34, 34) + origin, juce::Colour (0xFF8D7AFF), 3);
}
} // namespace pellix::test
