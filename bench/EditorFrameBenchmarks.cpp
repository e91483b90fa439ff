// One display frame of the open editor while audio runs: the editor's frame step (every widget
// that works per frame reads the node's live values and repaints what changed), then painting
// the areas they invalidated into the window's image with the software renderer, at the editor
// scale given as the argument (1 and 2), as the window's peer would. The audio between two
// frames (one 60 Hz frame's worth, with a moving high-pass) is processed outside the timed part.
// The budget is 0.3 ms per frame at scale 1 and 0.8 ms at scale 2.
#include "audio/dsp/ZRTPellixNode.h"
#include "editor/PellixAudioProcessorEditor.h"
#include "editor/ZRTPellixView.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "parameters/ZRTParameters.h"
#include "shell/PellixAudioProcessor.h"

#include "BenchSupportFolder.h"
#include "support/DirtyAreaRecorder.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>

namespace
{
using pellix::test::DirtyAreaRecorder;

/** The editor as shown in a window: the frame clock finds it showing without a window system. */
class ShownEditor : public PellixAudioProcessorEditor
{
public:
    using PellixAudioProcessorEditor::PellixAudioProcessorEditor;

protected:
    bool isWindowShowing() const override { return true; }
};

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

        mEditor = std::make_unique<ShownEditor> (mProcessor, &mProcessor);
        mView = mEditor->getProductView();
        mEditor->setVisible (true);
        mRoot.setVisible (true);
        mRoot.setBounds (mEditor->getLocalBounds());
        mRoot.addChildComponent (*mEditor);
        mRecorder = new DirtyAreaRecorder();
        mRoot.setCachedComponentImage (mRecorder);
        mView->getNode()->mNodeState.setProperty (ZRTPellixNodeInfo::FilterBypassPropertyIdentifier, false, nullptr);

        mImage = juce::Image (juce::Image::ARGB, juce::roundToInt (746 * scale), juce::roundToInt (431 * scale), true,
                              juce::SoftwareImageType());
        paint (juce::RectangleList<int> (mView->getLocalBounds()));
        mBuffer.setSize (2, kBlockSize);
    }

    ~LiveEditor()
    {
        mRoot.setCachedComponentImage (nullptr);
        mRoot.removeChildComponent (mEditor.get());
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

    /** The frame: the editor's frame step, then one paint of what it invalidated, as the peer does. */
    void frame()
    {
        mNow += 1000.0 / 60.0;
        mEditor->stepFrame (mNow);

        // The editor is at scale 1 here; the benchmark's own transform makes the scale.
        auto dirty = mRecorder->take (mRoot.getLocalBounds());
        juce::RectangleList<int> inMainView;
        for (const auto& area : dirty)
            inMainView.add (mEditor->getMainView()->getLocalArea (mEditor.get(), area));
        if (! inMainView.isEmpty())
            paint (inMainView);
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
    juce::Component mRoot;
    DirtyAreaRecorder* mRecorder = nullptr; // owned by mRoot
    std::unique_ptr<ShownEditor> mEditor;
    double mNow = 1000.0;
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
