// The rotary faces drawn into images: the pointer at both ends of the travel, repeatable
// paints, a knob without width, the gear outline and its fallback.
#include "ui/controls/KnobTestParameters.h"

#include "BinaryData.h"
#include "definitions/ZRTInterfaceDefines.h"
#include "support/GuiTestSupport.h"
#include "ui/controls/ZRTParameterKnob.h"
#include "ui/controls/ZRTRotaryKnobFaces.h"
#include "ui/controls/ZRTRotaryKnobLayerGroups.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pellix::test
{
namespace
{
using Style = ZRTParameterKnobStyle;
constexpr float pi = juce::MathConstants<float>::pi;

// One row per knob style: a name for failure traces, the centre the pointer turns around in face
// pixels, and the outer and inner radii of the pointer's straight part.
struct FaceRow
{
    Style style;
    const char* name;
    juce::Point<float> centre;
    float pointerOuter, pointerInner;
};

// The order matters: the disc-size test takes the first row, and the entries at positions 2 and 5
// are the two styles compared for identical faces.
const std::vector<FaceRow> faceRows {
    { Style::RotaryMacroSmall, "MacroSmall", { 52.0f, 53.0f }, 17.0f, 13.5f },
    { Style::RotaryMacroLarge, "MacroLarge", { 79.0f, 78.0f }, 27.0f, 21.5f },
    { Style::RotaryMacroMini, "MacroMini", { 23.0f, 23.0f }, 9.0f, 5.5f },
    { Style::RotaryGear, "Gear", { 55.0f, 42.0f }, 10.0f, 6.0f },
    { Style::RotaryLightSteelMini, "LightSteelMini", { 23.0f, 23.0f }, 9.0f, 5.5f },
    { Style::RotaryDarkSteelMini, "DarkSteelMini", { 23.0f, 23.0f }, 9.0f, 5.5f },
};

/** The pixel inside the pointer's straight part whose centre lies nearest its axis. */
juce::Point<int> pointerPixel (const FaceRow& row, float angle)
{
    // Angle 0 points up and angles grow clockwise, because screen y grows downward; at 1.25π the
    // direction is about (-0.71, 0.71), down and to the left.
    const juce::Point<float> direction { std::sin (angle), -std::cos (angle) };
    juce::Point<int> best;
    auto bestDistance = 1.0e9f;

    // Samples the straight part in quarter-pixel steps, staying 0.75 inside each end; for
    // MacroSmall that runs from 14.25 to 16.25, nine samples.
    for (auto radius = row.pointerInner + 0.75f; radius <= row.pointerOuter - 0.75f; radius += 0.25f)
    {
        const auto point = row.centre + direction * radius;
        // floor maps each sample to the pixel that contains it, negative coordinates included.
        const juce::Point<int> pixel { static_cast<int> (std::floor (point.x)), static_cast<int> (std::floor (point.y)) };
        const auto offset = pixel.toFloat() + juce::Point<float> (0.5f, 0.5f) - row.centre;
        // Cross product of the pixel-centre offset with the unit direction, which is the pixel
        // centre's perpendicular distance from the pointer's axis.
        const auto distance = std::abs (offset.x * direction.y - offset.y * direction.x);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = pixel;
        }
    }

    // If the inner and outer radii lie less than 1.5 apart, the loop never runs and (0, 0) is
    // returned.
    return best;
}

class RotaryKnobFaces : public ::testing::Test
{
protected:
    /** An unbound knob of the style with a 0..1 range at `value`. */
    std::unique_ptr<ZRTParameterKnob> makeKnob (Style style, double value)
    {
        // Not bound to any parameter; the range and value are set directly on the slider, with no
        // notification.
        auto knob = std::make_unique<ZRTParameterKnob> (&manager.harness);
        knob->setRange (0.0, 1.0);
        knob->setKnobStyle (style);
        knob->setValue (value, juce::dontSendNotification);
        return knob;
    }

    static juce::Component& faceOf (ZRTParameterKnob& knob)
    {
        // Reaches into the layer group for its face component; dynamic_cast on a reference throws
        // std::bad_cast if the group is of another type.
        return *dynamic_cast<ZRTRotaryKnobLayerGroup&> (*knob.getLayerGroup()).mFace;
    }

    TestParameterManager manager;
};

TEST_F (RotaryKnobFaces, ThePointerTipSitsAtTheStartAngleAtZeroAndAtTheEndAngleAtOne)
{
    const auto pointerColour = ZRTInterfaceDefines::Colors::MONO_200;
    const auto startAngle = 1.25f * pi;
    const auto endAngle = 2.75f * pi;

    for (const auto& row : faceRows)
    {
        SCOPED_TRACE (row.name);
        // For each end, here is the angle where the pointer must sit and there is the other end,
        // where it must not.
        for (const auto& [value, here, there] : { std::tuple { 0.0, startAngle, endAngle }, std::tuple { 1.0, endAngle, startAngle } })
        {
            SCOPED_TRACE (value);
            auto knob = makeKnob (row.style, value);
            const auto image = renderComponent (faceOf (*knob));

            const auto tip = pointerPixel (row, here);
            EXPECT_TRUE (pixelNear (image, tip.x, tip.y, pointerColour, 8));
            const auto away = pointerPixel (row, there);
            // The far check uses the wider tolerance 30, so it fails even on a pixel that is only
            // roughly the pointer colour.
            EXPECT_FALSE (pixelNear (image, away.x, away.y, pointerColour, 30));
        }
    }
}

TEST_F (RotaryKnobFaces, AProportionOutsideTheRangeStillLimitsThePointerToTheTravel)
{
    const auto& row = faceRows.front();
    auto knob = makeKnob (row.style, 0.0);
    knob->setRange (0.0, 1.0);
    // Hands the current angles back with JUCE's stopAtEnd set to true.
    knob->setRotaryParameters (knob->getRotaryParameters().startAngleRadians, knob->getRotaryParameters().endAngleRadians, true);

    // Values the slider itself would refuse reach the face only through its proportion: the
    // slider clamps them, so the pointer stays at an end.
    knob->setValue (-3.0, juce::dontSendNotification);
    // The slider clamps -3 to 0, so the tip stays at the start angle 1.25π.
    const auto image = renderComponent (faceOf (*knob));
    const auto tip = pointerPixel (row, 1.25f * pi);
    EXPECT_TRUE (pixelNear (image, tip.x, tip.y, ZRTInterfaceDefines::Colors::MONO_200, 8));
}

TEST_F (RotaryKnobFaces, PaintingTwiceGivesTheSamePictureAndEachValueIsSavedForLooking)
{
    for (const auto& row : faceRows)
    {
        SCOPED_TRACE (row.name);
        for (const double value : { 0.0, 0.5, 1.0 })
        {
            auto knob = makeKnob (row.style, value);
            const auto first = renderComponent (faceOf (*knob));
            const auto second = renderComponent (faceOf (*knob));

            // Every pixel of two paints of the same face is compared; any state that changes
            // between paints would show up as a difference.
            ASSERT_EQ (first.getBounds(), second.getBounds());
            int differing = 0;
            for (int y = 0; y < first.getHeight(); ++y)
                for (int x = 0; x < first.getWidth(); ++x)
                    differing += first.getPixelAt (x, y) != second.getPixelAt (x, y) ? 1 : 0;
            EXPECT_EQ (differing, 0) << "value " << value;
            // Also rules out a face that paints nothing at all.
            EXPECT_FALSE (isFullyTransparent (first));

            // Renders the whole knob at three times its size; the name holds the style and the
            // value with one decimal, for example "knob-Gear-0.5".
            saveSnapshotIfRequested (renderComponent (*knob, 3.0f),
                                     juce::String ("knob-") + row.name + "-" + juce::String (value, 1));
        }
    }
}

TEST_F (RotaryKnobFaces, StylesTwoAndFiveDrawTheSameFace)
{
    for (const double value : { 0.0, 0.3, 1.0 })
    {
        auto mini = makeKnob (Style::RotaryMacroMini, value);
        auto dark = makeKnob (Style::RotaryDarkSteelMini, value);
        const auto a = renderComponent (faceOf (*mini));
        const auto b = renderComponent (faceOf (*dark));
        ASSERT_EQ (a.getBounds(), b.getBounds());

        bool same = true;
        // Both loops stop at the first pixel that differs.
        for (int y = 0; y < a.getHeight() && same; ++y)
            for (int x = 0; x < a.getWidth() && same; ++x)
                same = a.getPixelAt (x, y) == b.getPixelAt (x, y);
        EXPECT_TRUE (same) << "value " << value;
    }
}

TEST_F (RotaryKnobFaces, AKnobWithoutWidthDrawsTheFaceWithoutShadowsOrCrash)
{
    ZRTParameterKnob bare (&manager.harness);
    bare.setRange (0.0, 1.0);
    bare.setValue (0.0, juce::dontSendNotification);
    // The knob is never sized, so every face below is built on a knob whose width is 0.
    ASSERT_EQ (bare.getWidth(), 0);

    std::vector<std::unique_ptr<juce::Component>> faces;
    faces.push_back (std::make_unique<ZRTRotaryMacroSmallKnob> (&bare));
    faces.push_back (std::make_unique<ZRTRotaryMacroLargeKnob> (&bare));
    faces.push_back (std::make_unique<ZRTRotaryDarkSteelMiniKnob> (&bare));
    faces.push_back (std::make_unique<ZRTRotaryLightSteelMiniKnob> (&bare));
    faces.push_back (std::make_unique<ZRTRotaryGearKnob> (&bare));

    for (std::size_t i = 0; i < faces.size(); ++i)
    {
        SCOPED_TRACE (i);
        // Only the face is sized; the knob's width stays 0.
        faces[i]->setSize (160, 140);
        const auto image = renderComponent (*faces[i]);
        EXPECT_FALSE (isFullyTransparent (image));

        faces[i]->setSize (0, 0);
        // A face with no area renders fully transparent.
        EXPECT_TRUE (isFullyTransparent (renderComponent (*faces[i])));
    }

    // Without width the body disc itself is the shadow outline (no inset).
    auto& macro = dynamic_cast<ZRTRotaryKnobFace&> (*faces[0]);
    faces[0]->setSize (104, 90);
    renderComponent (*faces[0]);
    // At 104 by 90 the MacroSmall shadow path is a 60-pixel disc centred on (52, 53), the same
    // centre its pointer has in faceRows.
    EXPECT_EQ (macro.mShadowSet1.lastPath.getBounds(), juce::Rectangle<float> (22.0f, 23.0f, 60.0f, 60.0f));
}

TEST_F (RotaryKnobFaces, TheGearOutlineIsOurResourceStretchedToThirtyTwoPixels)
{
    const juce::Point<float> centre { 55.0f, 42.0f };
    // The bundled outline is scaled into a 32 by 32 box centred on the given point: 55 - 16 = 39
    // and 42 - 16 = 26.
    const auto gear = ZRTRotaryGearKnob::makeGearOutline (BinaryData::Small_Knob_Gear_svg,
                                                          static_cast<size_t> (BinaryData::Small_Knob_Gear_svgSize), centre);
    const auto bounds = gear.getBounds();
    EXPECT_NEAR (bounds.getX(), 39.0f, 1.0e-3f);
    EXPECT_NEAR (bounds.getY(), 26.0f, 1.0e-3f);
    EXPECT_NEAR (bounds.getWidth(), 32.0f, 1.0e-3f);
    EXPECT_NEAR (bounds.getHeight(), 32.0f, 1.0e-3f);

    // Six notches, one at the top and one every 60 degrees; full rim between them.
    for (int notch = 0; notch < 6; ++notch)
    {
        const auto angle = static_cast<float> (notch) * pi / 3.0f;
        // JUCE's getPointOnCircumference measures angles clockwise from the top, so notch 0 points
        // straight up; 15.4 lies just inside the box's radius of 16, where a notch cuts the rim.
        EXPECT_FALSE (gear.contains (centre.getPointOnCircumference (15.4f, angle))) << "notch " << notch;
        // Halfway between two notches, π/6 further round, the same radius falls inside the
        // outline.
        EXPECT_TRUE (gear.contains (centre.getPointOnCircumference (15.4f, angle + pi / 6.0f))) << "rim " << notch;
        // At radius 14 the point lies below the notch's depth, so it is inside.
        EXPECT_TRUE (gear.contains (centre.getPointOnCircumference (14.0f, angle))) << "below notch " << notch;
    }

    // The face keeps the same outline around its own centre.
    ZRTParameterKnob knob (&manager.harness);
    ZRTRotaryGearKnob face (&knob);
    // The face builds its outline around the same centre, so the bounds match exactly.
    EXPECT_EQ (face.mGearOutline.getBounds(), bounds);
}

TEST_F (RotaryKnobFaces, AnUnreadableOrEmptyGearOutlineFallsBackToADisc)
{
    const juce::Point<float> centre { 55.0f, 42.0f };
    const juce::String notSvg ("this is not an outline");
    const juce::String flat ("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\" fill=\"none\">"
                             "<path d=\"M0 5 L10 5\" stroke=\"#000000\"/></svg>");
    const juce::String empty ("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\" fill=\"none\"/>");

    struct Case
    {
        const char* name;
        const void* data;
        size_t size;
    };
    // Four inputs with no usable shape: text that is not SVG, a path with zero height, an SVG with
    // no shapes, and a null pointer with size 0.
    const std::vector<Case> cases {
        { "not svg", notSvg.toRawUTF8(), notSvg.getNumBytesAsUTF8() },
        { "zero height", flat.toRawUTF8(), flat.getNumBytesAsUTF8() },
        { "no shapes", empty.toRawUTF8(), empty.getNumBytesAsUTF8() },
        { "no data", nullptr, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto outline = ZRTRotaryGearKnob::makeGearOutline (c.data, c.size, centre);
        const auto bounds = outline.getBounds();
        // Degenerate input must not give infinite or NaN bounds; isfinite is false for both.
        EXPECT_TRUE (std::isfinite (bounds.getWidth()) && std::isfinite (bounds.getX()));
        EXPECT_NEAR (bounds.getWidth(), 32.0f, 1.0e-3f);
        EXPECT_NEAR (bounds.getHeight(), 32.0f, 1.0e-3f);
        EXPECT_NEAR (bounds.getCentreX(), 55.0f, 1.0e-3f);
        EXPECT_NEAR (bounds.getCentreY(), 42.0f, 1.0e-3f);
        // A disc of radius 16 contains the point at 15.4 straight up, where the gear would have a
        // notch.
        EXPECT_TRUE (outline.contains (centre.getPointOnCircumference (15.4f, 0.0f))) << "a disc has no notch";
    }
}
} // namespace
} // namespace pellix::test
