// Opening the editor as a host does when the user opens the plug-in window.
//
// EditorOpen: construction (with the settings re-read from disk), layout at the stored size and
// the first paint of everything into an image at scale 1. The processor exists already, as it
// does in a host.
//
// The window benchmarks measure what the user waits for: from createEditor to the end of the
// first complete paint of a real window on the display (run them under xvfb-run; without a
// display they report an error and measure nothing).
// - EditorFirstOpenInFreshProcess: the first open of a process, which pays for everything made
//   once per process (typefaces, decoded images, and whatever the framework builds on first
//   use). Each measurement runs in a fresh child process of this program. The argument is how
//   long the processor has been loaded before the user opens the
//   editor, in milliseconds: 0 opens it at once, the worst case; in a host the user opens it
//   at least a second after loading the plug-in.
// - EditorReopen/0: closing and opening again at once; /1: opening again after the image
//   cache's timeout has let go of every image nobody else holds.
// - FontFolderScanInFreshProcess: the framework's scan of the system's font folders alone,
//   which its own typeface lookups start on first use, in a fresh child process.
#include "shell/PellixAudioProcessor.h"

#include "BenchSupportFolder.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include <dlfcn.h>

namespace
{
void EditorOpen (benchmark::State& state)
{
    useTemporarySupportFolder();
    PellixAudioProcessor processor;

    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true,
                           juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, true);
        }
        benchmark::DoNotOptimize (image.getPixelAt (editor->getWidth() / 2, editor->getHeight() / 2));
    }
}
BENCHMARK (EditorOpen)->Unit (benchmark::kMillisecond);

//==============================================================================
using Clock = std::chrono::steady_clock;

double secondsBetween (Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double> (end - start).count();
}

int ignoreXError (void*, void*)
{
    return 0;
}

/** A benchmark is not a JUCE application, so Xlib's default error handler, which ends the
    process, stays in place; on a virtual display without a window manager the framework sets
    window properties through atoms that do not exist there. A host ignores those errors, and so
    does this. Xlib is already loaded by the framework once a display is open. */
void ignoreXErrors()
{
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    if (auto* xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
    {
        if (auto* symbol = dlsym (xlib, "XSetErrorHandler"))
            reinterpret_cast<SetErrorHandler> (symbol) (ignoreXError);

        dlclose (xlib);
    }
}

bool hasDisplay()
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return false;

    ignoreXErrors();
    return true;
}

/** The parts of one open, in seconds: making the editor and putting it on screen, then its
    first paint into the window. */
struct OpenTimes
{
    double create = 0.0;
    double firstPaint = 0.0;

    double total() const { return create + firstPaint; }
};

/** Opens the processor's editor in a window of its own and paints it completely once, as the
    window's first repaint does. */
OpenTimes openInWindow (PellixAudioProcessor& processor, std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    const auto start = Clock::now();
    editor.reset (processor.createEditor());
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);
    const auto created = Clock::now();

    // Showing the window marked all of it for repainting: this paints it now rather than at the
    // peer's next repaint timer tick.
    if (auto* peer = editor->getPeer())
        peer->performAnyPendingRepaintsNow();

    const auto painted = Clock::now();
    return { secondsBetween (start, created), secondsBetween (created, painted) };
}

//==============================================================================
// A fresh process per measurement: the parent starts this program again with the child's mode
// and a result file in the environment; the child registers the one measurement, runs it once
// and writes its figures to the file.
constexpr const char* childModeVariable = "PELLIX_BENCH_CHILD_MODE";
constexpr const char* childResultVariable = "PELLIX_BENCH_CHILD_RESULT";
constexpr const char* childBenchmarkName = "FreshProcessChild";

void writeChildResult (const juce::StringArray& figures)
{
    if (const auto* path = std::getenv (childResultVariable))
        juce::File (juce::String::fromUTF8 (path)).replaceWithText (figures.joinIntoString (" "));
}

void FreshProcessChild (benchmark::State& state)
{
    useTemporarySupportFolder();
    const juce::String mode (std::getenv (childModeVariable));

    for (auto _ : state)
    {
        if (mode == "font-scan")
        {
            // The first call builds the framework's list of installed fonts.
            const auto start = Clock::now();
            const auto names = juce::Font::findAllTypefaceNames();
            const auto end = Clock::now();
            writeChildResult ({ juce::String (secondsBetween (start, end), 6), juce::String (names.size()) });
        }
        else if (hasDisplay())
        {
            PellixAudioProcessor processor;
            const auto loadedFor = mode.fromFirstOccurrenceOf (":", false, false).getIntValue();

            // Only the time matters here: what the processor prepares for the editor runs on
            // threads of its own.
            if (loadedFor > 0)
                juce::Thread::sleep (loadedFor);

            std::unique_ptr<juce::AudioProcessorEditor> editor;
            const auto times = openInWindow (processor, editor);
            writeChildResult ({ juce::String (times.create, 6), juce::String (times.firstPaint, 6) });
            editor.reset();
        }
    }
}

const bool childRegistered = []
{
    if (std::getenv (childModeVariable) != nullptr)
        benchmark::RegisterBenchmark (childBenchmarkName, FreshProcessChild)->Iterations (1);
    return true;
}();

/** Runs one child measurement; its figures, or none when the child failed. */
juce::StringArray runChild (const juce::String& mode)
{
    juce::TemporaryFile result;
    setenv (childModeVariable, mode.toRawUTF8(), 1);
    setenv (childResultVariable, result.getFile().getFullPathName().toRawUTF8(), 1);

    juce::ChildProcess child;
    const auto started = child.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                          juce::String ("--benchmark_filter=^") + childBenchmarkName },
                                      juce::ChildProcess::wantStdOut);
    unsetenv (childModeVariable);
    unsetenv (childResultVariable);

    if (! started)
        return {};

    child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);

    juce::StringArray figures;
    figures.addTokens (result.getFile().loadFileAsString(), " ", "");
    figures.removeEmptyStrings();
    return figures;
}

void EditorFirstOpenInFreshProcess (benchmark::State& state)
{
    if (! hasDisplay())
    {
        state.SkipWithError ("needs a display (run under xvfb-run)");
        return;
    }

    double create = 0.0, firstPaint = 0.0;

    for (auto _ : state)
    {
        const auto figures = runChild ("first-open:" + juce::String (state.range (0)));

        if (figures.size() != 2)
        {
            state.SkipWithError ("the child process measured nothing");
            return;
        }

        const OpenTimes times { figures[0].getDoubleValue(), figures[1].getDoubleValue() };
        create += times.create;
        firstPaint += times.firstPaint;
        state.SetIterationTime (times.total());
    }

    state.counters["create_ms"] = benchmark::Counter (create * 1000.0 / (double) state.iterations());
    state.counters["first_paint_ms"] = benchmark::Counter (firstPaint * 1000.0 / (double) state.iterations());
}
BENCHMARK (EditorFirstOpenInFreshProcess)->Arg (0)->Arg (1000)->UseManualTime()->Iterations (10)->Unit (benchmark::kMillisecond);

void FontFolderScanInFreshProcess (benchmark::State& state)
{
    double families = 0.0;

    for (auto _ : state)
    {
        const auto figures = runChild ("font-scan");

        if (figures.size() != 2)
        {
            state.SkipWithError ("the child process measured nothing");
            return;
        }

        state.SetIterationTime (figures[0].getDoubleValue());
        families = figures[1].getDoubleValue();
    }

    state.counters["font_families"] = benchmark::Counter (families);
}
BENCHMARK (FontFolderScanInFreshProcess)->UseManualTime()->Iterations (10)->Unit (benchmark::kMillisecond);

void EditorReopen (benchmark::State& state)
{
    if (! hasDisplay())
    {
        state.SkipWithError ("needs a display (run under xvfb-run)");
        return;
    }

    useTemporarySupportFolder();
    const bool afterCacheTimeout = state.range (0) != 0;
    PellixAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    openInWindow (processor, editor);
    double create = 0.0, firstPaint = 0.0;

    for (auto _ : state)
    {
        editor.reset();

        // What the image cache's timer does once its timeout has passed.
        if (afterCacheTimeout)
            juce::ImageCache::releaseUnusedImages();

        const auto times = openInWindow (processor, editor);
        create += times.create;
        firstPaint += times.firstPaint;
        state.SetIterationTime (times.total());
    }

    editor.reset();
    state.counters["create_ms"] = benchmark::Counter (create * 1000.0 / (double) state.iterations());
    state.counters["first_paint_ms"] = benchmark::Counter (firstPaint * 1000.0 / (double) state.iterations());
}
BENCHMARK (EditorReopen)->Arg (0)->Arg (1)->UseManualTime()->Unit (benchmark::kMillisecond);
} // namespace
