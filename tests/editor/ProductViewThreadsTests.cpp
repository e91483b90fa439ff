// The product view's displays read the chorus node on the message thread while the audio thread
// runs it: only published values (atomics, the LFO queues, the display coefficients, the
// prepared rate) may be read. Run under ThreadSanitizer.
#include "ProductViewTestRig.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace pellix::test
{
TEST (ProductViewThreads, DisplaysReadTheNodeWhileAudioRuns)
{
    ProductViewRig rig;
    auto& view = rig.view();
    rig.setProperty (ZRTPellixNodeInfo::FilterBypassPropertyIdentifier, false);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    const auto input = makeNoise (2, 512, 5, 0.5f);

    std::thread audio ([&] {
        while (running.load())
        {
            renderInBlocks (rig.processor(), input, 512);
            ++blocks;
        }
    });

    // Frames as the display refresh runs them, with the knobs moving meanwhile.
    int framesWithTaps = 0;
    for (int frame = 0; frame < 120 || blocks.load() < 20; ++frame)
    {
        rig.parameter (ZRTParameters::HPFreq).setValue ((float) (frame % 10) / 10.0f);
        view.getFilterGraphic()->stepFrame (true);
        view.getInputMeter().stepFrame (true);
        view.getOutputMeter().stepFrame (true);
        view.getLfoScope()->pullQueuedValues();
        const auto image = renderComponent (*view.getTapDisplay());
        framesWithTaps += isFullyTransparent (image) ? 0 : 1;
        if (frame > 5000)
            break;
    }

    running = false;
    audio.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (framesWithTaps, 0);
    EXPECT_FALSE (view.getFilterGraphic()->getResponseCurve().isEmpty());
}
} // namespace pellix::test
