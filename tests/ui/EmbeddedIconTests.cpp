// Every SVG icon shipped in the resources: it loads, keeps a clear background and recolours as a
// whole, which needs a root with fill="none" and shapes that carry their own fill or stroke.
#include "support/GuiTestSupport.h"

#include "ui/foundation/ZRTSvg.h"

#include <BinaryData.h>

namespace pellix::test
{
namespace
{
// Name, pointer and byte size of one resource; data points into BinaryData and is not owned.
struct EmbeddedIcon
{
    juce::String name;
    const char* data;
    int size;
};

// Collects every resource whose generated name ends in "_svg", the suffix the resource compiler
// gives .svg files.
std::vector<EmbeddedIcon> embeddedIcons()
{
    std::vector<EmbeddedIcon> icons;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String name (BinaryData::namedResourceList[i]);

        if (! name.endsWith ("_svg"))
            continue;

        int size = 0;
        // Fills size with the byte count; the data is not null-terminated, so the size goes along
        // with it.
        const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
        icons.push_back ({ name, data, size });
    }

    return icons;
}
} // namespace

TEST (EmbeddedIcons, TheNamedIconsAreShipped)
{
    // Names used by the interface must exist; a renamed file would fail here.
    for (const auto* name : { "FX_Power_Button_svg", "Arrow_Icon_Left_svg", "Arrow_Icon_Right_svg", "Arrow_Down_svg",
                              "Dropdown_Left_Medium_svg", "Dropdown_Right_Medium_svg", "Output_Clip_Small_svg",
                              "Small_Knob_Gear_svg", "Send_Icon_svg" })
    {
        int size = 0;
        EXPECT_NE (BinaryData::getNamedResource (name, size), nullptr) << name;
    }
}

TEST (EmbeddedIcons, EveryIconLoadsWithAClearBackgroundAndRecoloursWhole)
{
    const auto icons = embeddedIcons();
    ASSERT_FALSE (icons.empty());

    for (const auto& icon : icons)
    {
        SCOPED_TRACE (icon.name);

        const auto document = juce::parseXML (juce::String::fromUTF8 (icon.data, icon.size));
        ASSERT_NE (document, nullptr);
        // The root must not paint a fill, or the background would not stay clear.
        EXPECT_EQ (document->getStringAttribute ("fill"), "none");

        // Only direct children of the root are checked.
        for (auto* shape : document->getChildIterator())
            EXPECT_TRUE (shape->hasAttribute ("fill") || shape->hasAttribute ("stroke")) << shape->getTagName();

        ZRTSvg svg;
        svg.setData (icon.data, (size_t) icon.size);
        ASSERT_NE (svg.drawable, nullptr);

        const auto purple = juce::Colour (0xff8d7aff);
        svg.setColour (purple, false);
        // Renders the recoloured icon into a 48 x 48 image with a transparent background.
        const auto image = renderDrawing (48, 48, [&] (juce::Graphics& g) { svg.paintSVG (g, { 0, 0, 48, 48 }); });
        saveSnapshotIfRequested (image, "icon-" + icon.name);

        // Something is drawn, the corner stays clear, and every fully covered pixel is the new colour.
        int covered = 0;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);

                // Only fully opaque pixels are checked, since anti-aliased edges blend toward
                // clear; a tolerance of 2 allows for rounding.
                if (pixel.getAlpha() == 0xff)
                {
                    ++covered;
                    ASSERT_TRUE (pixelNear (image, x, y, purple, 2));
                }
            }
        }

        EXPECT_GT (covered, 0);
        // The top-left corner must stay fully transparent.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    }
}
} // namespace pellix::test
