// The live displays repaint only what changed: a frame without new values repaints nothing, and
// moving taps repaint the rows where they were and where they are, not the whole well. The areas are
// caught where a window's peer would get them, above the product view.
#include "editor/ProductViewTestRig.h"

#include "editor/ZRTEffectMorphingLFODisplay.h"
#include "parameters/ZRTParameters.h"
#include "support/DirtyAreaRecorder.h"
#include "support/GuiTestSupport.h"

#include <algorithm>
#include <vector>

namespace pellix::test
{
namespace
{
/** The product view inside a root that records what it invalidates. */
struct RecordedView
{
    explicit RecordedView (ZRTPellixView& viewToWatch) : view (viewToWatch)
    {
        root.setBounds (view.getBounds());
        root.setVisible (true);
        view.setVisible (true);
        root.addChildComponent (view);
        dirty = new DirtyAreaRecorder();
        root.setCachedComponentImage (dirty);
    }
    ~RecordedView()
    {
        root.setCachedComponentImage (nullptr);
        root.removeChildComponent (&view);
    }

    ZRTPellixView& view;
    juce::Component root;
    DirtyAreaRecorder* dirty = nullptr; // owned by root
};

} // namespace

TEST (DisplayRepaint, AFrameWithoutNewValuesRepaintsNothing)
{
    ProductViewRig rig;
    rig.setProperty (ZRTPellixNodeInfo::FilterBypassPropertyIdentifier, false);
    rig.runAudio();
    auto& view = rig.view();
    RecordedView recorded (view);

    auto* taps = view.getTapDisplay();
    auto* scope = view.getLfoScope();
    auto* filter = view.getFilterGraphic();

    // The first frame draws each of them.
    EXPECT_TRUE (taps->stepFrame (true));
    EXPECT_TRUE (scope->stepFrame (true));
    EXPECT_TRUE (filter->stepFrame (true));

    // Nothing new from the audio side: no repaint at all.
    recorded.dirty->clear();
    EXPECT_FALSE (taps->stepFrame (true)) << "taps";
    EXPECT_FALSE (scope->stepFrame (true)) << "scope";
    EXPECT_FALSE (filter->stepFrame (true)) << "filter";
    taps->onVBlankCallback();
    scope->onVBlankCallback();
    filter->onVBlankCallback();
    EXPECT_TRUE (recorded.dirty->areas().isEmpty());
    EXPECT_FALSE (recorded.dirty->invalidatedEverything());

    // A filter change redraws the filter; new audio moves the taps and scrolls the scope.
    rig.setMapped (ZRTParameters::HPFreq, 800.0f);
    rig.runAudio (2048);
    EXPECT_TRUE (filter->stepFrame (true));
    EXPECT_TRUE (taps->stepFrame (true));
    EXPECT_TRUE (scope->stepFrame (true));

    // Not showing: nothing is taken, nothing repainted.
    rig.runAudio (2048);
    recorded.dirty->clear();
    EXPECT_FALSE (taps->stepFrame (false));
    EXPECT_FALSE (scope->stepFrame (false));
    EXPECT_FALSE (filter->stepFrame (false));
    EXPECT_TRUE (recorded.dirty->areas().isEmpty());
}

TEST (DisplayRepaint, MovingTapsRepaintWhereTheyWereAndAreInOneAreaPerRow)
{
    struct Case
    {
        const char* name;
        float feedback;
    };
    const Case cases[] = { { "bars only", 0.0f }, { "bars with tails", 40.0f } };

    for (const auto& c : cases)
    {
        ProductViewRig rig;
        rig.setMapped (ZRTParameters::Feedback, c.feedback);
        rig.runAudio();
        auto& view = rig.view();
        RecordedView recorded (view);
        auto* taps = view.getTapDisplay();
        ASSERT_TRUE (taps->stepFrame (true)) << c.name;
        const auto before = ZRTPellixDisplay::Snapshot::readFrom (rig.node().getEngineDisplay());

        rig.runAudio (1024);
        const auto after = ZRTPellixDisplay::Snapshot::readFrom (rig.node().getEngineDisplay());
        ASSERT_FALSE (before.drawsLike (after)) << c.name << ": the voices' delays move with the modulation";

        recorded.dirty->clear();
        ASSERT_TRUE (taps->stepFrame (true)) << c.name;
        const auto& areas = recorded.dirty->areas();
        ASSERT_FALSE (areas.isEmpty()) << c.name;

        // Every tap, old and new, lies inside what was repainted (in the view's coordinates).
        for (const auto* engine : { &before, &after })
        {
            for (const auto& tap : taps->tapAreasFor (*engine))
            {
                const auto clipped = tap.getIntersection (taps->getLocalBounds());
                if (! clipped.isEmpty())
                {
                    EXPECT_TRUE (areas.containsRectangle (clipped + taps->getPosition())) << c.name << " " << clipped.toString();
                }
            }
        }

        // One area per channel's row at most: every area the window's clip holds costs every
        // drawing below it.
        EXPECT_LE (areas.getNumRectangles(), 2) << c.name;
        EXPECT_FALSE (areas.containsRectangle (taps->getBounds())) << c.name << ": the taps do not fill the well";
    }
}

TEST (DisplayRepaint, TheTapsPaintedAreTheValuesOfTheLastFrame)
{
    ProductViewRig rig;
    rig.setMapped (ZRTParameters::Feedback, 0.0f);
    rig.runAudio();
    auto* taps = rig.view().getTapDisplay();
    ASSERT_TRUE (taps->stepFrame (true));
    const auto stepped = renderComponent (*taps);

    // Audio moves on after the frame step: the picture stays that of the frame, so that what
    // was repainted and what is drawn agree.
    rig.runAudio (2048);
    const auto later = renderComponent (*taps);
    bool same = true;
    for (int y = 0; y < stepped.getHeight() && same; ++y)
        for (int x = 0; x < stepped.getWidth() && same; ++x)
            same = stepped.getPixelAt (x, y) == later.getPixelAt (x, y);
    EXPECT_TRUE (same);
}
} // namespace pellix::test

namespace pellix::test
{
namespace
{
/** The largest difference of any channel between two images of the same size; `where` gets
    the first pixel that differs that much. */
int largestDifference (const juce::Image& a, const juce::Image& b, juce::Point<int>* where = nullptr)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            // Premultiplied, as drawn: a nearly transparent pixel's colour says nothing.
            const auto p = a.getPixelAt (x, y).getPixelARGB();
            const auto q = b.getPixelAt (x, y).getPixelARGB();
            const auto difference = std::max ({ std::abs ((int) p.getAlpha() - (int) q.getAlpha()), std::abs ((int) p.getRed() - (int) q.getRed()),
                                                std::abs ((int) p.getGreen() - (int) q.getGreen()), std::abs ((int) p.getBlue() - (int) q.getBlue()) });
            if (difference > largest && where != nullptr)
                *where = { x, y };
            largest = std::max (largest, difference);
        }
    return largest;
}
} // namespace

// The scope draws only the newest columns of a scrolled picture; what it shows must be what
// drawing both traces whole shows, frame after frame, at whole-pixel scales and others.
TEST (DisplayRepaint, TheScrolledScopeShowsWhatDrawingItWholeShows)
{
    for (const auto scale : { 1.0f, 2.0f, 1.25f })
    {
        ProductViewRig rig;
        auto& lanes = rig.node().mScopeLanes;
        ZRTEffectMorphingLFODisplay scrolled (&rig.processor()), whole (&rig.processor());
        for (auto* scope : { &scrolled, &whole })
        {
            scope->setNodeID (ZRTPellixNode::nodeID);
            scope->setSize (159, 77);
        }

        juce::Random random (21);
        const auto feed = [&] (ZRTEffectMorphingLFODisplay& scope, const std::vector<std::pair<float, float>>& values) {
            for (const auto& [l, r] : values)
            {
                lanes[0].push (l);
                lanes[1].push (r);
            }
            ASSERT_EQ (scope.pullQueuedValues(), (int) values.size());
        };

        renderComponent (scrolled, scale);
        for (int frame = 0; frame < 40; ++frame)
        {
            std::vector<std::pair<float, float>> values;
            const auto n = 1 + random.nextInt (4);
            for (int i = 0; i < n; ++i)
                values.emplace_back (random.nextFloat(), random.nextFloat());
            feed (scrolled, values);
            feed (whole, values); // never drawn until the end: drawn whole then
            renderComponent (scrolled, scale);
        }

        const auto expected = renderComponent (whole, scale);
        const auto shown = renderComponent (scrolled, scale);
        juce::Point<int> where;
        // A band's soft edges may round a few levels (of 255) apart from the whole drawing's.
        EXPECT_LE (largestDifference (shown, expected, &where), 4) << "scale " << scale << " at " << where.toString();
        saveSnapshotIfRequested (shown, "lfo-scope-scrolled-" + juce::String (scale));
        saveSnapshotIfRequested (expected, "lfo-scope-whole-" + juce::String (scale));
        EXPECT_FALSE (isFullyTransparent (shown));
    }
}

// What a window shows after repainting only the live displays (as every frame does) must be what
// painting the whole view shows, at whole and fractional scales, also while a display is dimmed:
// whatever a display or the artwork under it caches, a partial repaint leaves no seam or stale
// pixel.
TEST (DisplayRepaint, DisplaysRepaintedAloneShowWhatTheWholeViewShows)
{
    for (const auto modulationBypassed : { false, true })
        for (const auto scale : { 1.0f, 2.0f, 1.25f })
        {
            ProductViewRig rig;
            rig.setProperty (ZRTPellixNodeInfo::FilterBypassPropertyIdentifier, false);
            rig.setProperty (ZRTPellixNodeInfo::ModBypassPropertyIdentifier, modulationBypassed);
            rig.runAudio();
            auto& view = rig.view();
            const std::vector<juce::Component*> displays { view.getTapDisplay(), view.getLfoScope(), view.getFilterGraphic() };

            EXPECT_EQ (view.getLfoScope()->getAlpha() < 1.0f, modulationBypassed) << "the scope dims while bypassed";

            const auto whole = renderComponent (view, scale);

            // The whole picture with the displays' areas spoilt, then only those areas repainted.
            auto partial = whole.createCopy();
            juce::RectangleList<int> areas;
            for (auto* display : displays)
                areas.add (display->getBounds());
            {
                juce::Graphics g (partial);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.reduceClipRegion (areas);
                g.fillAll (juce::Colours::magenta);
                view.paintEntireComponent (g, true);
            }

            juce::Point<int> where;
            const auto context = juce::String ("scale ") + juce::String (scale) + (modulationBypassed ? ", modulation bypassed" : "");
            // Fractional scales blend a display's edge pixels with what lies beside it.
            EXPECT_LE (largestDifference (partial, whole, &where), scale == 1.25f ? 8 : 0) << context << " at " << where.toString();
            saveSnapshotIfRequested (partial, "displays-alone-" + juce::String (scale));
        }
}
} // namespace pellix::test
