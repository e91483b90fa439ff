#pragma once

// The interface typefaces and fonts. All of them are made from font files compiled into the
// program, on first use (see ZRTLazyConstant), and shared by every instance and editor:
//   g.setFont (ZRTInterfaceDefines::Fonts::INTERTEXT_SM);                   // converts
//   auto bigger = ZRTInterfaceDefines::Fonts::INTERTEXT_SM->withHeight (13.0f);
//   juce::Typeface::Ptr face = ZRTInterfaceDefines::Fonts::INTER_SEMIBOLD;  // shares the one face

#include <juce_graphics/juce_graphics.h>

#include "definitions/ZRTLazyConstant.h"
#include "platform/compat/FontOptions.h"

namespace ZRTInterfaceDefines::Fonts
{
namespace Detail
{
const juce::Typeface::Ptr& interSemiBold();
const juce::Typeface::Ptr& mplusRounded();
const juce::Font& interTextXsm();
const juce::Font& interTextSm();
const juce::Font& interTextBase();
const juce::Font& interTextLg();
const juce::Font& interTextJumbo();
} // namespace Detail

/** The interface typeface: Inter SemiBold, name "Inter", style "SemiBold". It maps U+E131 to the
    warning icon and has the bullet and the infinity sign, but not the sharp and flat signs. */
inline constexpr ZRTLazyConstant<juce::Typeface::Ptr> INTER_SEMIBOLD { &Detail::interSemiBold };

/** The note-glyph typeface, used for the sharp (U+266F) and flat (U+266D) signs that the
    interface typeface lacks. */
inline constexpr ZRTLazyConstant<juce::Typeface::Ptr> MPLUS_ROUNDED { &Detail::mplusRounded };

/** The five interface fonts, all on INTER_SEMIBOLD, sized by point height. */
inline constexpr ZRTLazyConstant<juce::Font> INTERTEXT_XSM { &Detail::interTextXsm };
inline constexpr ZRTLazyConstant<juce::Font> INTERTEXT_SM { &Detail::interTextSm };
inline constexpr ZRTLazyConstant<juce::Font> INTERTEXT_BASE { &Detail::interTextBase };
inline constexpr ZRTLazyConstant<juce::Font> INTERTEXT_LG { &Detail::interTextLg };
inline constexpr ZRTLazyConstant<juce::Font> INTERTEXT_JUMBO { &Detail::interTextJumbo };

/** The options the interface fonts are built from: INTER_SEMIBOLD at a point height with a
    kerning factor, every other option as options made from a typeface start. */
juce::FontOptions makeInterTextOptions (float pointHeight, float kerningFactor);
} // namespace ZRTInterfaceDefines::Fonts

namespace ZRTInterfaceDefines::KeshCollab
{
namespace Detail
{
const juce::Typeface::Ptr& a2rgMono();
const juce::Font& a2rgMono12pt();
} // namespace Detail

/** The monospaced typeface of the collaboration styles. */
inline constexpr ZRTLazyConstant<juce::Typeface::Ptr> A2RGMono { &Detail::a2rgMono };

/** A2RGMono at height 12. */
inline constexpr ZRTLazyConstant<juce::Font> A2RGMono12pt { &Detail::a2rgMono12pt };
} // namespace ZRTInterfaceDefines::KeshCollab
