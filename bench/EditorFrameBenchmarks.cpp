// One display frame of the open editor while audio runs: every meter's and display's frame
// step (reading the node's live values), then painting what they marked dirty into the window's
// image with the software renderer, at the editor scale given as the argument (1 and 2). The
// audio between two frames (one 60 Hz frame's worth) is processed outside the timed part. The
// budget is 5 % of a core at 60 frames per second: under 0.8 ms per frame.
#include "audio/dsp/ZRTPellixNode.h"
#include "editor/PellixAudioProcessorEditor.h"
#include "editor/ZRTPellixView.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "parameters/ZRTParameters.h"
#include "shell/PellixAudioProcessor.h"

#include "BenchSupportFolder.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 256;
constexpr int kBlocksPerFrame = 3; // 768 samples: one 60 Hz frame at 48 kHz

class LiveEditor
{
public:
    explicit LiveEditor (float scale) : mScale (scale)
    {
        useTemporarySupportFolder();
        mProcessor.setPlayConfigDetails (2, 2, kSampleRate, kBlockSize);
        mProcessor.prepareToPlay (kSampleRate, kBlockSize);

        // The filters on, so that the filter graphic has a curve to follow.
        auto* manager = mProcessor.getParameterManagerInterface();
        mHighPass = manager->getParameterForID (ZRTParameters::HPFreq);

        mEditor.reset (dynamic_cast<PellixAudioProcessorEditor*> (mProcessor.createEditor()));
        mView = mEditor->getProductView();
        mView->getNode()->mNodeState.setProperty (ZRTPellixNodeInfo::FilterBypassPropertyIdentifier, false, nullptr);

        mImage = juce::Image (juce::Image::ARGB, juce::roundToInt (746 * scale), juce::roundToInt (431 * scale), true,
                              juce::SoftwareImageType());
        paint (juce::RectangleList<int> (mView->getLocalBounds()));
        mBuffer.setSize (2, kBlockSize);
    }

    ~LiveEditor()
    {
        mEditor.reset();
        mProcessor.releaseResources();
    }

    /** A frame's worth of audio, with a moving high-pass so that the filter curve changes. */
    void runAudio()
    {
        ++mFrame;
        mHighPass->setValue (0.2f + 0.1f * (float) std::sin (mFrame * 0.05));

        for (int block = 0; block < kBlocksPerFrame; ++block)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < kBlockSize; ++i)
                    mBuffer.setSample (channel, i, mRandom.nextFloat() * 0.8f - 0.4f);

            juce::MidiBuffer midi;
            mProcessor.processBlock (mBuffer, midi);
        }
    }

    /** The frame: each display's step, then one paint of the dirty region, as the peer does. */
    void frame()
    {
        juce::RectangleList<int> dirty;
        auto& view = *mView;

        // The tap display and the scope repaint every frame while showing.
        dirty.add (view.getTapDisplay()->getBounds());
        dirty.add (view.getLfoScope()->getBounds());
        if (view.getFilterGraphic()->stepFrame (true))
            dirty.add (view.getFilterGraphic()->getBounds());
        for (auto* meter : { &view.getInputMeter(), &view.getOutputMeter() })
            if (meter->stepFrame (true))
                dirty.add (meter->getBounds());

        paint (dirty);
    }

private:
    void paint (const juce::RectangleList<int>& dirty)
    {
        juce::Graphics g (mImage);
        g.addTransform (juce::AffineTransform::scale (mScale));
        g.reduceClipRegion (dirty);
        mEditor->getMainView()->paintEntireComponent (g, false);
    }

    float mScale;
    PellixAudioProcessor mProcessor;
    std::unique_ptr<PellixAudioProcessorEditor> mEditor;
    ZRTPellixView* mView = nullptr;
    ZRTParameter* mHighPass = nullptr;
    juce::Image mImage;
    juce::AudioBuffer<float> mBuffer;
    juce::Random mRandom { 11 };
    int mFrame = 0;
};

void EditorFrame (benchmark::State& state)
{
    LiveEditor editor ((float) state.range (0));

    for (auto _ : state)
    {
        state.PauseTiming();
        editor.runAudio();
        state.ResumeTiming();
        editor.frame();
    }

    // The share of one core that 60 such frames a second take (the budget is 0.05).
    state.counters["core_share_at_60fps"] = benchmark::Counter ((double) state.iterations() / 60.0,
                                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (EditorFrame)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
} // namespace
