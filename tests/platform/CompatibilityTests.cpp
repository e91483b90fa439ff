// The stand-ins for JUCE 8 interfaces that the code is written against.
#include "definitions/ZRTInterfaceFonts.h"
#include "platform/compat/FontOptions.h"

#include <gtest/gtest.h>

namespace pellix::test
{
// getStringBounds gives the text's box with the baseline's left end at the origin: y is negative
// above the baseline, x is near 0 and the width is near getStringWidthFloat. An empty string gives
// an empty box.
TEST (Compatibility, StringBoundsStartAtTheBaselineAndGrowWithTheText)
{
    const juce::Font font = ZRTInterfaceDefines::Fonts::INTERTEXT_LG;

    const auto one = ZRTCompat::getStringBounds (font, "Chorus");
    const auto two = ZRTCompat::getStringBounds (font, "Chorus Chorus");

    EXPECT_GT (one.getWidth(), 0.0f);
    EXPECT_LT (one.getY(), 0.0f) << "glyphs rise above the baseline";
    EXPECT_GE (one.getBottom(), 0.0f);
    EXPECT_LE (one.getHeight(), font.getHeight() + 1.0f);
    EXPECT_NEAR (one.getX(), 0.0f, 2.0f) << "starts at the left end of the baseline";
    // Two copies plus a space must be wider than twice one copy, which shows the width grows with
    // the text.
    EXPECT_GT (two.getWidth(), 2.0f * one.getWidth());
    EXPECT_NEAR (one.getWidth(), font.getStringWidthFloat ("Chorus"), 2.0f);

    EXPECT_TRUE (ZRTCompat::getStringBounds (font, "").isEmpty());
}
} // namespace pellix::test
