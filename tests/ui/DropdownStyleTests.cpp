// The dropdown's looks: where each style puts the arrows, the text box, the separators and the
// down arrow, what the dark pill and the overlay draw, the text box the look-and-feel makes, and
// where the popup opens.
#include "ui/BindingTestRig.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "support/GuiTestSupport.h"
#include "ui/foundation/ZRTDropdown.h"
#include "ui/foundation/ZRTLabel.h"
#include "ui/foundation/styles/ZRTBS_FlatSVG.h"
#include "ui/foundation/styles/ZRTDD_DarkPrimary.h"
#include "ui/foundation/styles/ZRTDD_FlatText.h"
#include "ui/foundation/styles/ZRTDD_FlatTextCentered.h"
#include "ui/foundation/styles/ZRTDD_LookAndFeel.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace pellix::test
{
namespace
{
namespace Colors = ZRTInterfaceDefines::Colors;

struct DropdownLooks : ::testing::Test
{
    ZRTLabel& textBox (ZRTDropdown& d)
    {
        // The look-and-feel's text box is expected as the combo box's first child; tests look it
        // up again after each style change.
        auto* label = dynamic_cast<ZRTLabel*> (d.comboBox->getChildComponent (0));
        EXPECT_NE (label, nullptr);
        return *label;
    }

    template <typename Style>
    void applyStyle (ZRTDropdown& d, std::function<void (Style&)> edit = {})
    {
        // The style is edited before it is installed; updateFromDropdownStyle then applies its
        // layout, shadow and text box to the existing buttons and combo box.
        auto style = std::make_unique<Style>();
        if (edit != nullptr)
            edit (*style);
        d.dropdownStyle = std::move (style);
        d.updateFromDropdownStyle();
    }

    /** The container and overlay as the style alone paints them, on a dark ground. */
    static juce::Image paintContainerOnly (ZRTDropdown& d, juce::Colour ground = juce::Colour (0xFF000000))
    {
        return renderDrawing (d.getWidth(), d.getHeight(), [&] (juce::Graphics& g) {
            // Calls the style directly, so neither the arrow buttons nor the combo box text
            // appear; the opaque black ground makes the light strokes show.
            d.dropdownStyle->paintContainer (g, d.getLocalBounds(), d.containerPath, false, {}, nullptr);
        }, ground);
    }

    BindingTestRig rig;
};
} // namespace

TEST_F (DropdownLooks, DarkPrimaryAt120By24PlacesEverythingWhereTheLookSays)
{
    ZRTDropdown dropdown (&rig.services);
    dropdown.setBounds (0, 0, 120, 24);
    // A new dropdown uses ZRTDD_DarkPrimary without any style being applied.
    ASSERT_NE (dynamic_cast<ZRTDD_DarkPrimary*> (dropdown.dropdownStyle.get()), nullptr) << "the default look";

    // The arrows are 15 px wide and inset 5: 5 to 20 on the left, 120 − 5 − 15 = 100 on the right.
    EXPECT_EQ (dropdown.leftArrowButton->getBounds(), juce::Rectangle<int> (5, 0, 15, 24));
    EXPECT_EQ (dropdown.rightArrowButton->getBounds(), juce::Rectangle<int> (100, 0, 15, 24));
    // Width 50 is what is left after 35 px on each side.
    EXPECT_EQ (dropdown.comboBox->getBounds(), juce::Rectangle<int> (35, 0, 50, 24)) << "text from 5 + 15 + 15";
    // The path is the bounds shrunk by half a pixel on each side.
    EXPECT_EQ (dropdown.containerPath.getBounds(), juce::Rectangle<float> (0.5f, 0.5f, 119.0f, 23.0f));
    EXPECT_TRUE (dropdown.leftArrowButton->isVisible());
    EXPECT_TRUE (dropdown.getComponentShadow().isShadowActive());
    EXPECT_EQ (dropdown.getComponentShadow().getShadowMode(), 10);
    // The separators mirror each other, 25 px in from the left and from the right edge.
    EXPECT_EQ (dropdown.dropdownStyle->getSeparatorXs (120), juce::Point<int> (25, 95));
    EXPECT_EQ (dropdown.dropdownStyle->getDownArrowCentre (120, 24), juce::Point<int> (84, 12));

    const auto image = paintContainerOnly (dropdown);
    saveSnapshotIfRequested (image, "dropdown-dark-primary-container");

    // The pill: a vertical gradient from MONO_600 to MONO_700 inside, transparent corners.
    const auto midFill = Colors::MONO_600.interpolatedWith (Colors::MONO_700, 12.0f / 24.0f);
    EXPECT_TRUE (pixelNear (image, 60, 12, midFill, 3));
    EXPECT_TRUE (pixelNear (image, 12, 21, Colors::MONO_600.interpolatedWith (Colors::MONO_700, 21.5f / 24.0f), 4));
    // The corner pixels keep the black ground.
    EXPECT_TRUE (pixelNear (image, 0, 0, juce::Colour (0xFF000000), 2)) << "outside the rounded corner";
    EXPECT_TRUE (pixelNear (image, 119, 23, juce::Colour (0xFF000000), 2));
    // The outline: MONO_400 at the top, darkening towards MONO_600 at the bottom.
    EXPECT_TRUE (pixelNear (image, 60, 0, Colors::MONO_400, 6));
    EXPECT_TRUE (pixelNear (image, 60, 23, Colors::MONO_600, 6));

    // The separators: one pixel column at x = 25 and x = 95 between 20 % and 80 % of the height.
    for (const auto x : { 25, 95 })
    {
        const auto line = image.getPixelAt (x, 12);
        const auto beside = image.getPixelAt (x + 2, 12);
        EXPECT_GT (line.getPerceivedBrightness(), beside.getPerceivedBrightness() + 0.05f) << "separator at " << x;
        // 20 % and 80 % of 24 px are 4.8 and 19.2, so rows 2 and 21 must match the pixel two
        // columns over.
        EXPECT_TRUE (pixelNear (image, x, 2, image.getPixelAt (x + 2, 2), 3)) << "nothing above 20 %";
        EXPECT_TRUE (pixelNear (image, x, 21, image.getPixelAt (x + 2, 21), 3)) << "nothing below 80 %";
    }

    // The down arrow: an 11 x 7 chevron in MONO_100 centred on (84, 12).
    EXPECT_TRUE (pixelNear (image, 84, 13, Colors::MONO_100, 40));
    EXPECT_TRUE (pixelNear (image, 84, 8, midFill, 6)) << "above the chevron";
    EXPECT_TRUE (pixelNear (image, 91, 12, midFill, 6)) << "right of the chevron";

    // The whole widget: the arrow buttons draw their chevrons in the arrow colour.
    dropdown.comboBox->addItem ("Stereo", 1);
    dropdown.comboBox->setSelectedId (1, juce::dontSendNotification);
    const auto whole = renderComponent (dropdown);
    saveSnapshotIfRequested (whole, "dropdown-dark-primary");
    int arrowPixels = 0;
    // Counts bright pixels in the left button's area, x 5 to 19 and rows 6 to 17, so the chevron's
    // exact shape does not matter here.
    for (int y = 6; y < 18; ++y)
        for (int x = 5; x < 20; ++x)
            if (whole.getPixelAt (x, y).getPerceivedBrightness() > 0.6f)
                ++arrowPixels;
    EXPECT_GT (arrowPixels, 4) << "the previous arrow is drawn light on the dark pill";

    // At the editor's double scale everything lands at twice the coordinates.
    const auto doubled = renderComponent (dropdown, 2.0f);
    // x = 50 and 190 are the separators at 25 and 95 doubled, each compared with the column 4 px
    // to its right.
    for (const auto x : { 50, 190 })
        EXPECT_GT (doubled.getPixelAt (x, 24).getPerceivedBrightness(), doubled.getPixelAt (x + 4, 24).getPerceivedBrightness() + 0.05f)
            << "separator at " << x / 2;
    EXPECT_TRUE (pixelNear (doubled, 168, 26, Colors::MONO_100, 40)) << "the down arrow centred on (84, 12) doubled";
}

TEST_F (DropdownLooks, TheFlatLooksDrawOnlyTheirOverlay)
{
    ZRTDropdown flat (&rig.services);
    flat.setBounds (0, 0, 120, 24);
    applyStyle<ZRTDD_FlatText> (flat);

    // ZRTDD_FlatText hides both arrow buttons and the shadow, and gives the combo box the full
    // width.
    EXPECT_FALSE (flat.leftArrowButton->isVisible());
    EXPECT_FALSE (flat.rightArrowButton->isVisible());
    EXPECT_FALSE (flat.getComponentShadow().isShadowActive());
    EXPECT_EQ (flat.comboBox->getBounds(), juce::Rectangle<int> (0, 0, 120, 24)) << "no arrow room, no inset";

    const auto image = paintContainerOnly (flat, juce::Colour (0xFF000000));
    EXPECT_TRUE (pixelNear (image, 60, 12, juce::Colour (0xFF000000), 0)) << "no background";
    EXPECT_TRUE (pixelNear (image, 25, 12, juce::Colour (0xFF000000), 0)) << "no separators";
    // The down arrow is still placed by the arrow width, even though the buttons are hidden.
    EXPECT_TRUE (pixelNear (image, 84, 13, Colors::MONO_100, 40)) << "the down arrow stays where the arrow width puts it";

    applyStyle<ZRTDD_FlatText> (flat, [] (ZRTDD_FlatText& s) {
        s.showSeparators = true;
        s.textInset = 7;
    });
    // textInset 7 leaves 120 − 2 × 7 = 106 px of text starting at x = 7.
    EXPECT_EQ (flat.comboBox->getBounds(), juce::Rectangle<int> (7, 0, 106, 24));
    const auto withSeparators = paintContainerOnly (flat);
    EXPECT_GT (withSeparators.getPixelAt (25, 12).getPerceivedBrightness(), 0.2f)
        << "separators stay where the arrow buttons would be";
}

TEST_F (DropdownLooks, FlatTextCenteredPutsTheArrowsAtTheEdges)
{
    ZRTDropdown centred (&rig.services);
    centred.setBounds (0, 0, 100, 24);
    applyStyle<ZRTDD_FlatTextCentered> (centred);

    // ZRTDD_FlatTextCentered puts the 15 px arrows flush against both edges of the 100 px box,
    // leaving 15 to 85, 70 px, for the text.
    EXPECT_EQ (centred.leftArrowButton->getBounds(), juce::Rectangle<int> (0, 0, 15, 24));
    EXPECT_EQ (centred.rightArrowButton->getBounds(), juce::Rectangle<int> (85, 0, 15, 24));
    EXPECT_EQ (centred.comboBox->getBounds(), juce::Rectangle<int> (15, 0, 70, 24));
    EXPECT_TRUE (centred.leftArrowButton->isVisible());
    EXPECT_FALSE (centred.getComponentShadow().isShadowActive());
    centred.comboBox->addItem ("Crossover", 2);
    centred.comboBox->setSelectedId (2, juce::dontSendNotification);
    saveSnapshotIfRequested (renderComponent (centred), "dropdown-flat-text-centred");
    // On a transparent ground the container paint leaves every pixel clear.
    EXPECT_TRUE (isFullyTransparent (renderDrawing (100, 24, [&] (juce::Graphics& g) {
        centred.dropdownStyle->paintContainer (g, centred.getLocalBounds(), centred.containerPath, false, {}, nullptr);
    }))) << "no background, separators or down arrow";

    // Both medium chevrons are stroked, so both follow the arrow colours.
    for (auto* button : { centred.leftArrowButton.get(), centred.rightArrowButton.get() })
    {
        // Each arrow button's style is a ZRTBS_FlatSVG with MONO_400 when off, MONO_000 on hover,
        // and the left or right medium chevron as its icon.
        auto* look = dynamic_cast<ZRTBS_FlatSVG*> (button->styleObject.get());
        ASSERT_NE (look, nullptr);
        EXPECT_EQ (look->colours.off, Colors::MONO_400);
        EXPECT_EQ (look->colours.offHover, Colors::MONO_000);
        EXPECT_EQ (look->icon.sourceData, button == centred.leftArrowButton.get() ? (const void*) BinaryData::Dropdown_Left_Medium_svg
                                                                                  : (const void*) BinaryData::Dropdown_Right_Medium_svg);

        const auto image = renderComponent (*button);
        bool found = false;
        // Scans the rendered button for any pixel in the off colour.
        for (int y = 0; y < image.getHeight() && ! found; ++y)
            for (int x = 0; x < image.getWidth() && ! found; ++x)
                found = pixelNear (image, x, y, Colors::MONO_400, 6);
        EXPECT_TRUE (found) << "the chevron is drawn in the off colour";
    }
}

TEST_F (DropdownLooks, TheTextBoxTakesTheStyleAndDimsOnlyWhenAsked)
{
    ZRTDropdown dropdown (&rig.services);
    dropdown.setBounds (0, 0, 120, 24);

    auto& label = textBox (dropdown);
    // Defaults from the dark look: MONO_000 text, left-centred, covering the combo box.
    EXPECT_EQ (label.getTextColour(), Colors::MONO_000);
    EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centredLeft));
    EXPECT_EQ (label.getBounds(), dropdown.comboBox->getLocalBounds());
    EXPECT_FALSE (label.isDimmingOnHover()) << "switched on, then replaced by the box's flag";
    EXPECT_EQ (label.getTextColourForHover (true), Colors::MONO_000);

    // The box's flag is set before the style is applied, so the new text box takes it up.
    dropdown.comboBox->dimTextOnHover = true;
    applyStyle<ZRTDD_FlatText> (dropdown, [] (ZRTDD_FlatText& s) {
        s.font = ZRTInterfaceDefines::Fonts::INTERTEXT_JUMBO;
        s.textColour = Colors::MONO_300;
    });

    // Looked up again after the style change.
    auto& newLabel = textBox (dropdown);
    EXPECT_TRUE (newLabel.isDimmingOnHover());
    EXPECT_EQ (newLabel.getTextColour(), Colors::MONO_300);
    EXPECT_EQ (newLabel.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_FLOAT_EQ (newLabel.getFont().getHeight(), juce::Font (ZRTInterfaceDefines::Fonts::INTERTEXT_JUMBO).getHeight());
    // With dimming on, the hover colour differs from the normal MONO_300.
    EXPECT_NE (newLabel.getTextColourForHover (true), Colors::MONO_300);
}

TEST_F (DropdownLooks, ThePopupOpensOverTheTextBoxShiftedByTheOffsets)
{
    juce::Component window;
    window.setBounds (0, 0, 300, 100);
    ZRTDropdown dropdown (&rig.services);
    dropdown.setBounds (40, 30, 120, 24);
    window.addAndMakeVisible (dropdown);

    applyStyle<ZRTDD_DarkPrimary> (dropdown, [] (ZRTDD_DarkPrimary& s) {
        s.popupOffsetY = 4;
        s.popupOffsetX = -2;
        s.popupDirection = juce::PopupMenu::Options::PopupDirection::upwards;
    });

    auto& box = *dropdown.comboBox;
    auto& label = textBox (dropdown);
    // Asks the look-and-feel for the popup options the way the combo box does when it opens.
    const auto options = box.getLookAndFeel().getOptionsForComboBoxPopupMenu (box, label);

    // The target is the text box's screen area moved by popupOffsetX = −2 and popupOffsetY = 4.
    EXPECT_EQ (options.getTargetScreenArea(), label.getScreenBounds().translated (-2, 4));
    EXPECT_EQ (options.getTargetComponent(), &box);
    EXPECT_EQ (options.getPreferredPopupDirection(), juce::PopupMenu::Options::PopupDirection::upwards);
    // The minimum width is 1.2 times the 50 px text box, truncated to 60.
    EXPECT_EQ (options.getMinimumWidth(), (int) (50 * 1.2));
    EXPECT_EQ (options.getStandardItemHeight(), 21);
}

TEST_F (DropdownLooks, ADisabledDropdownDimsAndAZeroSizedOneDrawsNoContainer)
{
    ZRTDropdown dropdown (&rig.services);
    dropdown.setBounds (0, 0, 120, 24);
    dropdown.setEnabled (false);
    // Disabling dims the dropdown to about three quarters, 191/255 ≈ 0.749.
    EXPECT_NEAR (dropdown.getAlpha(), 0.75f, 0.01f);

    ZRTDropdown empty (&rig.services);
    empty.setBounds (0, 0, 0, 0);
    // A zero size leaves an empty container path.
    EXPECT_TRUE (empty.containerPath.getBounds().isEmpty());
    const auto image = renderDrawing (120, 24, [&] (juce::Graphics& g) {
        empty.dropdownStyle->paintContainer (g, empty.getLocalBounds(), empty.containerPath, false, {}, nullptr);
    });
    // Painting with that path leaves the middle of a 120 × 24 image transparent.
    EXPECT_TRUE (pixelNear (image, 60, 12, juce::Colours::transparentBlack, 0)) << "no pill";
}
} // namespace pellix::test
