// Opening the editor as a host does when the user opens the plug-in window: construction (with
// the settings re-read from disk), layout at the stored size and the first paint of everything
// into an image at scale 1. The processor exists already, as it does in a host.
#include "shell/PellixAudioProcessor.h"

#include "BenchSupportFolder.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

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
} // namespace
