// The modulation slider against scripted connections: drags move the stored amount (or the depth
// range) by the drag's offset and leave the slider at 0, shift swaps what a depth-modulated
// connection's drag edits and which ring is thick, double-clicks zero or remove, the menu
// follows polarity, bypass and depth, and its choices act on the node tree.
#include "ui/controls/KnobContainerTestRig.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "definitions/ZRTSharedTooltips.h"
#include "support/GuiTestSupport.h"
#include "ui/controls/ZRTKnobContainer.h"
#include "ui/controls/ZRTModulationAssignmentDropdown.h"
#include "ui/controls/ZRTModulationSlider.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pellix::test
{
namespace
{
namespace Colors = ZRTInterfaceDefines::Colors;
// The parameter every connection in this file targets.
constexpr int depth = ZRTParameters::ModDepth;
// Menu texts name this modulator "Modulator 3", one more than its index.
constexpr int modulator = 2;

// Listens on the rig's modulation manager. It registers in the constructor and removes itself in
// the destructor, so the manager never calls it after it is gone.
struct BypassRecorder final : ZRTModulationManager::Listener
{
    explicit BypassRecorder (KnobContainerRig& rig) : Listener (&rig.services), manager (rig.modulation()) { manager.addListener (this); }
    ~BypassRecorder() override { manager.removeListener (this); }
    // Each call appends one (parameter, modulator) pair, so both the number of calls and their
    // content can be checked.
    void connectionBypassStateChanged (int parameter, int m) override { calls.emplace_back (parameter, m); }

    ZRTModulationManager& manager;
    std::vector<std::pair<int, int>> calls;
};

class ModulationSlider : public ::testing::Test
{
protected:
    // Connects, binds the container, then selects the modulator. If the slider is not visible
    // afterwards, a fatal failure is recorded and the helper returns.
    void show (float amount, bool bipolar = false, bool bypassed = false, bool depthModulated = false, float depthRange = 0.0f)
    {
        rig.connect (depth, modulator, amount, bipolar, bypassed, depthModulated, depthRange);
        container.connectToParameter (depth);
        rig.highlight().setSelectedModulator (modulator);
        ASSERT_TRUE (slider.isVisible());
    }

    // Reads what the rig stored for the connection, not the slider, which holds only a drag's
    // offset.
    float amount() { return rig.stored (depth, ZRTParamInfo::amount, modulator); }
    float depthRange() { return rig.stored (depth, ZRTParamInfo::depthModRange, modulator); }

    /** Presses, drags upwards by `pixels` and, unless told otherwise, releases. Returns the slider's
        value while the button is still held. */
    double dragUp (float pixels, juce::ModifierKeys extra = {}, bool release = true)
    {
        // (7, 7) lies inside the slider. The release point keeps the same offset as the drag.
        const juce::Point<float> start { 7.0f, 7.0f };
        // The left-button flag is added for the press and the drag only. The release carries extra
        // alone, as an event after the button is let go would.
        const auto held = extra.withFlags (juce::ModifierKeys::leftButtonModifier);
        slider.mouseDown (MouseEvents::make (slider, start, held));
        slider.mouseDrag (MouseEvents::make (slider, start.translated (0.0f, -pixels), held, 1, start, true));
        // Read before the release, because the tests below show the slider back at 0 afterwards.
        const auto offset = slider.getValue();
        if (release)
            slider.mouseUp (MouseEvents::make (slider, start.translated (0.0f, -pixels), extra, 1, start, true));
        return offset;
    }

    KnobContainerRig rig;
    ZRTKnobContainer container { &rig.services };
    ZRTModulationSlider& slider = container.getModulationSlider();
};

/** The ids and texts of a menu, in order, separators as "-". */
std::vector<std::pair<int, juce::String>> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<std::pair<int, juce::String>> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.emplace_back (it.getItem().itemID, it.getItem().isSeparator ? juce::String ("-") : it.getItem().text);
    return items;
}
} // namespace

TEST_F (ModulationSlider, IsBuiltAsTheContainerNeedsIt)
{
    EXPECT_EQ (slider.getName(), "ModSlider");
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (slider.getMinimum(), -2.0);
    EXPECT_EQ (slider.getMaximum(), 2.0);
    // Skew 0.5 about the middle: fine steps near 0, coarse ones towards the ends.
    EXPECT_DOUBLE_EQ (slider.valueToProportionOfLength (0.0), 0.5);
    // With a symmetric skew of 0.5 over -2 to 2, the value 0.5 maps to 0.5 + 0.5 * sqrt(0.5 / 2) =
    // 0.75, and -0.5 mirrors it to 0.25.
    EXPECT_NEAR (slider.valueToProportionOfLength (0.5), 0.75, 1.0e-9);
    EXPECT_NEAR (slider.valueToProportionOfLength (-0.5), 0.25, 1.0e-9);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.0);
    // The slider knows the container that owns it.
    EXPECT_EQ (slider.getOwner(), &container);
}

TEST_F (ModulationSlider, ADragMovesTheStoredAmountByItsOffsetAndTheSliderReturnsToZero)
{
    show (0.2f);
    // release false keeps the button held, so the stored amount can be checked mid-drag.
    const auto offset = dragUp (50.0f, {}, false);
    EXPECT_GT (offset, 0.0);
    EXPECT_TRUE (slider.isDragging());
    // The stored amount has already moved by the offset while the button is held, so the
    // connection follows the drag as it happens.
    EXPECT_NEAR (amount(), 0.2f + offset, 1.0e-5);

    // Releasing resets the slider to 0 but keeps the stored amount.
    slider.mouseUp (MouseEvents::make (slider, { 7.0f, -43.0f }, {}, 1, { 7.0f, 7.0f }, true));
    EXPECT_FALSE (slider.isDragging());
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.0);
    const auto afterFirst = amount();
    EXPECT_NEAR (afterFirst, 0.2f + offset, 1.0e-5);

    // The next drag starts from the stored amount; far beyond the range it stops at the ends.
    dragUp (1000.0f);
    // 1000 pixels up clamps at 1 and 2000 down at -1; the slider still ends at 0.
    EXPECT_FLOAT_EQ (amount(), 1.0f);
    dragUp (-2000.0f);
    EXPECT_FLOAT_EQ (amount(), -1.0f);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.0);
}

TEST_F (ModulationSlider, OnADepthModulatedConnectionShiftChoosesBetweenRangeAndAmount)
{
    show (0.2f, false, false, true, 0.1f);

    // A plain drag edits the depth range and leaves the amount as it was.
    const auto plain = dragUp (40.0f);
    EXPECT_FLOAT_EQ (amount(), 0.2f);
    EXPECT_NEAR (depthRange(), 0.1f + plain, 1.0e-5);

    const auto range = depthRange();
    // With shift, the amount moves and the range stays where the plain drag left it.
    const auto shifted = dragUp (40.0f, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR (amount(), 0.2f + shifted, 1.0e-5);
    EXPECT_FLOAT_EQ (depthRange(), range);
}

TEST_F (ModulationSlider, TheRingTheNextDragEditsIsTheThickOne)
{
    show (0.2f, false, false, true, 0.1f);
    // Ring strokes are under 1.5 units thick, so a high scale is needed to land a probe between
    // the thin and thick edges.
    constexpr float scale = 8.0f;
    const auto centre = slider.getLocalBounds().toFloat().getCentre();

    // Where only the thick form of each ring reaches, on the tracks' lower left (no arc there).
    const auto probe = [&] (const juce::Image& image, float radius)
    {
        // The angle at proportion 0.1, on the lower left where no arc is drawn.
        const auto angle = ZRTModulationSlider::ringAngle (0.1f);
        return image.getPixelAt (static_cast<int> ((centre.x + radius * std::sin (angle)) * scale),
                                 static_cast<int> ((centre.y - radius * std::cos (angle)) * scale));
    };
    // W = 15: the outer ring has radius 6.15, 0.81 thick either side when thin, 1.35 when thick;
    // the inner ring radius 3.045, 1.215 thick either side when thick, 0.79 when thin.
    constexpr float outerThickOnly = 7.3f, innerThickOnly = 4.1f;

    // Entering without shift, the next plain drag edits the range (as the test above shows), and
    // the inner ring, in BLUE_300, is the thick one.
    slider.mouseEnter (MouseEvents::make (slider, { 7.0f, 7.0f }));
    auto image = renderComponent (slider, scale);
    EXPECT_TRUE (probe (image, outerThickOnly).isTransparent());
    EXPECT_EQ (probe (image, innerThickOnly), Colors::BLUE_300);

    // Exit and re-enter, because the shift state is taken at entry, as isShiftAtEnter reports.
    slider.mouseExit (MouseEvents::make (slider, { 30.0f, 30.0f }));
    slider.mouseEnter (MouseEvents::make (slider, { 7.0f, 7.0f }, juce::ModifierKeys (juce::ModifierKeys::shiftModifier)));
    EXPECT_TRUE (slider.isShiftAtEnter());
    image = renderComponent (slider, scale);
    // With shift at entry, the outer ring thickens in YELLOW_200, matching the amount that a shift
    // drag edits.
    EXPECT_EQ (probe (image, outerThickOnly), Colors::YELLOW_200);
    EXPECT_TRUE (probe (image, innerThickOnly).isTransparent());
}

TEST_F (ModulationSlider, DoubleClicksZeroOrRemoveTheConnection)
{
    show (0.4f, true, false, true, 0.3f);
    // A plain double-click zeroes both the amount and the range.
    slider.mouseDoubleClick (MouseEvents::make (slider, { 7.0f, 7.0f }, {}, 2));
    EXPECT_FLOAT_EQ (amount(), 0.0f);
    EXPECT_FLOAT_EQ (depthRange(), 0.0f);
    EXPECT_TRUE (rig.modulation().isModulationBiPolar (depth, modulator)); // the rest stays

    // Given an amount again, so the next two double-clicks have something to change.
    rig.modulation().setModulationAmount (depth, modulator, 0.5f);
    slider.mouseDoubleClick (MouseEvents::make (slider, { 7.0f, 7.0f }, juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 2));
    EXPECT_FLOAT_EQ (amount(), 0.5f); // shift: neither

    // Alt removes the connection.
    slider.mouseDoubleClick (MouseEvents::make (slider, { 7.0f, 7.0f }, juce::ModifierKeys (juce::ModifierKeys::altModifier), 2));
    EXPECT_FLOAT_EQ (rig.modulation().getModulationAmount (depth, modulator), 0.0f);
    EXPECT_FALSE (rig.modulation().isModulationBiPolar (depth, modulator)); // removal resets every attribute
}

TEST_F (ModulationSlider, AShiftAltClickFlipsThePolarity)
{
    show (0.4f);
    const auto shiftAlt = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier
                                              | juce::ModifierKeys::leftButtonModifier);
    // Each such press flips the polarity, once per press, and starts no drag.
    slider.mouseDown (MouseEvents::make (slider, { 7.0f, 7.0f }, shiftAlt));
    EXPECT_TRUE (rig.modulation().isModulationBiPolar (depth, modulator));
    slider.mouseDown (MouseEvents::make (slider, { 7.0f, 7.0f }, shiftAlt));
    EXPECT_FALSE (rig.modulation().isModulationBiPolar (depth, modulator));
    EXPECT_FALSE (slider.isDragging());
}

TEST_F (ModulationSlider, TheMenuFollowsPolarityBypassAndDepth)
{
    struct Case
    {
        bool bipolar, bypassed, depthModulated;
        std::vector<std::pair<int, juce::String>> items;
    };

    // In each case, only the toggle to the other polarity (ids 1 and 2) and the other bypass state
    // (3 and 4) is offered, and 6 removes. The depth-mod removal and panel entries (7 and 9)
    // appear only on a depth-modulated connection.
    const Case cases[] {
        { false, false, false, { { 1, "Set bipolar" }, { 3, "Set bypassed" }, { 0, "-" }, { 6, "Remove: Modulator 3" } } },
        { true, true, false, { { 2, "Set unipolar" }, { 4, "Set active" }, { 0, "-" }, { 6, "Remove: Modulator 3" } } },
        { false, false, true,
          { { 1, "Set bipolar" }, { 3, "Set bypassed" }, { 0, "-" }, { 6, "Remove: Modulator 3" }, { 7, "Remove Depth Mod: Modulator 3" },
            { 9, "Show depth mod panel" } } },
    };

    for (const auto& c : cases)
    {
        // Clears any depth link from a former case; show then reconnects with this case's
        // attributes.
        rig.graph.depthLinks.clear();
        show (0.3f, c.bipolar, c.bypassed, c.depthModulated, 0.1f);
        // buildMenu is read directly, without opening the menu.
        EXPECT_EQ (itemsOf (slider.buildMenu()), c.items) << c.bipolar << c.bypassed << c.depthModulated;
    }
}

TEST_F (ModulationSlider, MenuChoicesWriteTheConnectionAndTellTheBypassListeners)
{
    show (0.3f);
    // Registered after show, so only the choices below are recorded.
    BypassRecorder recorder (rig);

    slider.performMenuChoice (ZRTModulationSlider::setBipolarItem);
    EXPECT_TRUE (rig.modulation().isModulationBiPolar (depth, modulator));
    slider.performMenuChoice (ZRTModulationSlider::setUnipolarItem);
    EXPECT_FALSE (rig.modulation().isModulationBiPolar (depth, modulator));

    slider.performMenuChoice (ZRTModulationSlider::setBypassedItem);
    EXPECT_TRUE (rig.modulation().isModulationBypassed (depth, modulator));
    slider.performMenuChoice (ZRTModulationSlider::setActiveItem);
    EXPECT_FALSE (rig.modulation().isModulationBypassed (depth, modulator));
    // Two calls, one per bypass choice; the polarity choices send the bypass listeners nothing.
    const std::vector<std::pair<int, int>> expected { { depth, modulator }, { depth, modulator } };
    EXPECT_EQ (recorder.calls, expected);

    slider.performMenuChoice (0); // dismissed
    EXPECT_FLOAT_EQ (amount(), 0.3f);
    // After removal, the connection reads back an amount of 0.
    slider.performMenuChoice (ZRTModulationSlider::removeItem);
    EXPECT_FLOAT_EQ (rig.modulation().getModulationAmount (depth, modulator), 0.0f);
}

TEST_F (ModulationSlider, HoverSetsTheTooltipAndLeavingClearsTheHighlight)
{
    show (0.3f);
    // Entering sets the tooltip and also highlights the modulator of the shown connection.
    slider.mouseEnter (MouseEvents::make (slider, { 7.0f, 7.0f }));
    EXPECT_EQ (slider.getTooltip(), ZRTSharedModTooltips::ModSliderDepth);
    EXPECT_EQ (rig.highlight().getHighlightedModulator(), modulator);

    slider.mouseExit (MouseEvents::make (slider, { 30.0f, 30.0f }));
    // Leaving resets the highlight to -1.
    EXPECT_EQ (rig.highlight().getHighlightedModulator(), -1);

    // A depth link keyed by the parameter's node and the modulator's destination channel makes the
    // connection depth-modulated. That switches the tooltip on the next entry.
    rig.graph.depthLinks.insert ({ rig.parameter (depth).getParamInfo().nodeID,
                                   ZRTModulationManager::getDestinationChannel (rig.parameter (depth).getParamInfo(), modulator) });
    slider.mouseEnter (MouseEvents::make (slider, { 7.0f, 7.0f }));
    EXPECT_EQ (slider.getTooltip(), ZRTSharedModTooltips::ModSliderDepthMod);
}

//==============================================================================
TEST (ModulationAssignmentDropdown, DrawsADownwardTriangleAndOffersNoModulators)
{
    KnobContainerRig rig;
    ZRTKnobContainer container (&rig.services);
    auto& button = container.getModulationAssignmentButton();
    // Hidden on a fresh container.
    EXPECT_FALSE (button.isVisible());
    EXPECT_EQ (button.getTooltip(), ZRTSharedModTooltips::ModConnectionDropdown);

    button.setBounds (0, 0, 18, 18); // d = 3: the triangle (3, 3), (15, 3), (9, 13)
    // The icon's bounds must stay within the triangle's corners: x 3 to 15 and down to y 13.
    const auto area = button.getIcon().getBounds();
    EXPECT_GE (area.getX(), 3.0f);
    EXPECT_LE (area.getRight(), 15.0f);
    EXPECT_LE (area.getBottom(), 13.0f);
    // (9, 6) lies inside the triangle; (9, 14) lies below its tip.
    EXPECT_TRUE (button.getIcon().contains (9.0f, 6.0f));
    EXPECT_FALSE (button.getIcon().contains (9.0f, 14.0f));

    const auto image = renderComponent (button);
    // Rendered at scale 1, the icon is filled in MONO_300.
    EXPECT_TRUE (pixelNear (image, 9, 6, Colors::MONO_300));

    // The built menu is empty, and choosing 0 selects nothing, leaving -1.
    EXPECT_EQ (button.buildMenu().getNumItems(), 0);
    button.performMenuChoice (0);
    EXPECT_EQ (rig.highlight().getSelectedModulator(), -1);
}
} // namespace pellix::test
