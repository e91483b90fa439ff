// The real editor in a window on the (virtual) X display, at scale 1 and 60 frames a second,
// while a host's audio thread runs in real time: the share of one core the message thread
// spends (its own CPU time over the wall time, read over at least 20 s, or over
// PELLIX_LIVE_EDITOR_SECONDS), and how many questions it sends the X server per 60 Hz frame.
// Argument 0: the window shows; 1: the window is minimised (WM_STATE iconic, as a window
// manager marks it). Needs a display: run under xvfb-run. The budget is 3 % shown and 0.3 %
// minimised, with at most one question per frame.
#include "core/ZRTGlobalInfoDefines.h"
#include "core/ZRTGlobalInfoInterface.h"
#include "editor/PellixAudioProcessorEditor.h"
#include "shell/PellixAudioProcessor.h"
#include "support/XRoundTripCounter.h"

#include "BenchSupportFolder.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

namespace juce
{
// The framework's own step of its message loop (what runDispatchLoopUntil repeats), which the
// library builds without modal loops and so without that wrapper.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 256;

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

double measuredSeconds()
{
    if (const auto* text = std::getenv ("PELLIX_LIVE_EDITOR_SECONDS"))
        return juce::jmax (0.5, juce::String (text).getDoubleValue());
    return 20.0;
}

/** Blocks of noise through the processor at the pace of real audio, as a host's audio thread. */
class RealTimeAudio
{
public:
    explicit RealTimeAudio (juce::AudioProcessor& processor) : mProcessor (processor)
    {
        mThread = std::thread ([this] { run(); });
    }
    ~RealTimeAudio()
    {
        mRunning = false;
        mThread.join();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        juce::MidiBuffer midi;
        juce::Random random (5);
        const auto period = std::chrono::microseconds ((long long) (1.0e6 * kBlockSize / kSampleRate));
        auto next = std::chrono::steady_clock::now();

        while (mRunning)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < kBlockSize; ++i)
                    buffer.setSample (channel, i, random.nextFloat() * 0.8f - 0.4f);
            {
                const juce::ScopedLock lock (mProcessor.getCallbackLock());
                mProcessor.processBlock (buffer, midi);
            }
            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioProcessor& mProcessor;
    std::atomic<bool> mRunning { true };
    std::thread mThread;
};

/** Marks a window minimised the way a window manager does (WM_STATE iconic, unmapped); there is
    no window manager on the virtual display to do it. */
void markMinimised (juce::ComponentPeer& peer)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    const auto window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
    const auto wmState = XInternAtom (display, "WM_STATE", False);
    const long state[2] = { IconicState, None };
    XChangeProperty (display, window, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (state), 2);
    XUnmapWindow (display, window);
    XSync (display, False);
    XCloseDisplay (display);
}

// The benchmark is not a JUCE application, so Xlib's default error handler (which ends the
// process) stays in place; on a virtual display without a window manager the framework sets
// properties through atoms that do not exist there, which a host would ignore.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

void runMessageLoopFor (double seconds)
{
    // Waiting for the next message as a host's loop does (the display refresh's timer wakes it at
    // least once per frame), not polling, which would cost the thread time of its own.
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

void LiveEditor (benchmark::State& state)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        state.SkipWithError ("no display: run under xvfb-run");
        return;
    }

    XSetErrorHandler (ignoreXError);
    useTemporarySupportFolder();
    const auto minimised = state.range (0) == 1;

    PellixAudioProcessor processor;
    processor.getGlobalInfo()->setSetting (ZRTGlobalInfoDefines::EDITOR_SCALE_FACTOR, 1.0);
    processor.getGlobalInfo()->setSetting (ZRTGlobalInfoDefines::FRAME_RATE_INDEX, 2);
    processor.setPlayConfigDetails (2, 2, kSampleRate, kBlockSize);
    processor.prepareToPlay (kSampleRate, kBlockSize);

    {
        // The editor inside a window of the host's, as a plug-in host shows it.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        juce::Component window;
        window.setSize (editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        window.addToDesktop (0);
        window.setVisible (true);
        RealTimeAudio audio (processor);

        // Settle: the window is mapped and painted once, whole.
        runMessageLoopFor (1.0);
        if (minimised && window.getPeer() != nullptr)
            markMinimised (*window.getPeer());
        runMessageLoopFor (0.5);

        const auto seconds = measuredSeconds();
        for (auto _ : state)
        {
            pellix::test::XRoundTripCounter counter;
            const auto wallStart = juce::Time::getMillisecondCounterHiRes();
            const auto cpuStart = threadCpuSeconds();
            runMessageLoopFor (seconds);
            const auto cpu = threadCpuSeconds() - cpuStart;
            const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;

            state.SetIterationTime (wall);
            state.counters["message_thread_core_share"] = cpu / wall;
            state.counters["x_queries_per_frame"] = (double) counter.getCount() / (wall * 60.0);
            state.counters["x_counter_installed"] = counter.isInstalled() ? 1.0 : 0.0;
        }

        window.removeFromDesktop();
        window.removeChildComponent (editor.get());
    }

    processor.releaseResources();
}
BENCHMARK (LiveEditor)->Arg (0)->Arg (1)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
} // namespace
