// The product view in the real editor of each built plug-in, on the (virtual) display, while a
// host's audio thread runs: the taps move in the tap display's well, the knobs show their faces
// and the bottom strip's input meter follows the signal. Where the picture does not move, the
// screen shows what this process's own editor paints at the same place.
#include "LiveEditorCapture.h"
#include "editor/EditorTestRig.h"
#include "host/HostFixture.h"

#include "BinaryData.h"
#include "definitions/ZRTInterfaceColors.h"
#include "editor/ZRTPellixView.h"
#include "support/GuiTestSupport.h"

namespace pellix::test
{
namespace
{
namespace Colors = ZRTInterfaceDefines::Colors;

// Design coordinates of the editor at scale 1.
const juce::Rectangle<int> kTapWell { 196, 36, 457, 158 };
const int kUpperTapRow = 36 + 40;      // the left channel's bars
const juce::Point<int> kGapBetweenHalves { 400, 118 }; // nothing is drawn between the halves
const juce::Point<int> kInputMeterFoot { 177, 424 };   // the input meter's left bar near its foot

/** Some pixel of the upper bars' row stands out of the dark well in a tap colour (blue-violet). */
bool showsATap (const juce::Image& image)
{
    for (int x = kTapWell.getX() + 4; x < kTapWell.getRight() - 4; ++x)
    {
        const auto p = image.getPixelAt (x, kUpperTapRow);
        if (p.getBlue() > 120 && p.getBlue() > p.getRed() + 30)
            return true;
    }
    return false;
}

bool meterFollowsTheSignal (const juce::Image& image)
{
    const auto p = image.getPixelAt (kInputMeterFoot.x, kInputMeterFoot.y);
    return p.getBlue() > 200 && p.getBlue() > p.getGreen() + 60; // the meter's purple, not its grey
}

class ProductViewInHostedPlugin : public HostedPluginTest
{
};
} // namespace

TEST_P (ProductViewInHostedPlugin, ShowsLiveTapsKnobFacesAndMetersWhileAudioRuns)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
        << "no display: run this test under xvfb-run";

    // This process's own editor, painted with the software renderer: where the picture stands
    // still, the plug-in's window must show the same.
    EditorRig reference;
    auto& referenceEditor = reference.openEditor();
    auto* referenceView = referenceEditor.getProductView();
    ASSERT_NE (referenceView, nullptr);
    const auto expected = renderComponent (referenceEditor);
    auto& timeKnob = referenceView->getTimeKnob().getParameterKnob();
    const auto knobFace = referenceView->getLocalPoint (&timeKnob, timeKnob.getLocalBounds().getCentre()) + juce::Point<int> (0, 8);
    const auto& dryWet = referenceView->getDryWet();
    const auto stripPoint = juce::Point<int> (dryWet.getX() - 40, 415);

    auto instance = mPlugin.load (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    AudioThread audio (*instance);

    const auto showsLiveAudio = [] (const juce::Image& shown) {
        return showsTheProductView (shown) && showsATap (shown) && meterFollowsTheSignal (shown);
    };
    juce::Image image;
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        host::EditorWindow window;
        window.setEditor (std::unique_ptr<juce::AudioProcessorEditor> (instance->createEditorIfNeeded()));
        ASSERT_NE (window.getEditor(), nullptr);
        image = captureWhenReady (window, 10000, showsLiveAudio);
        const auto shown = image.isValid() && ! host::looksUnpainted (image) && showsLiveAudio (image);
        // The framework's LV2 hosting queues callbacks into its embedding component that closing
        // the window does not cancel: they run before it goes (see the editor window tests).
        if (GetParam() == BundleFormat::lv2)
            host::dispatchPendingMessages();
        window.closeEditor();
        // A window that did not show in time is opened again.
        if (shown)
            break;
    }

    ASSERT_TRUE (image.isValid());
    saveSnapshotIfRequested (image, "product-view-live-" + juce::String (formatName (GetParam())));
    EXPECT_GT (audio.getBlocks(), 0);
    ASSERT_EQ (image.getWidth(), 746);
    ASSERT_EQ (image.getHeight(), 431);

    EXPECT_TRUE (showsTheProductView (image));
    EXPECT_TRUE (showsATap (image)) << "a voice's bar in the tap display";
    EXPECT_TRUE (meterFollowsTheSignal (image)) << "the input meter in the bottom strip";

    // The well between the two halves: the backplate's dark well, nothing drawn over it.
    const auto well = expected.getPixelAt (kGapBetweenHalves.x, kGapBetweenHalves.y);
    EXPECT_TRUE (pixelNear (image, kGapBetweenHalves.x, kGapBetweenHalves.y, well, 4));
    EXPECT_LT (well.getBrightness(), 0.15f) << "a dark well";

    // The time knob's face and a still part of the bottom strip.
    EXPECT_TRUE (pixelNear (image, knobFace.x, knobFace.y, expected.getPixelAt (knobFace.x, knobFace.y), 6)) << "knob face";
    EXPECT_TRUE (pixelNear (image, stripPoint.x, stripPoint.y, expected.getPixelAt (stripPoint.x, stripPoint.y), 4))
        << "bottom strip";
}

INSTANTIATE_TEST_SUITE_P (Formats, ProductViewInHostedPlugin, ::testing::Values (BundleFormat::vst3, BundleFormat::lv2),
                          printFormat);
} // namespace pellix::test
