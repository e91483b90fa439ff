#include "ui/foundation/styles/ZRTButtonStyleFactory.h"

#include "ui/foundation/styles/ZRTBSBrakka_MBWidgetTab.h"
#include "ui/foundation/styles/ZRTBSOrvane_ContentPopupRow.h"
#include "ui/foundation/styles/ZRTBSOrvane_CurveCursorModeButton.h"
#include "ui/foundation/styles/ZRTBSOrvane_DistortionTabLeft.h"
#include "ui/foundation/styles/ZRTBSOrvane_DistortionTabRight.h"
#include "ui/foundation/styles/ZRTBSOrvane_InstrumentPowerButton.h"
#include "ui/foundation/styles/ZRTBSOrvane_InstrumentTabButton.h"
#include "ui/foundation/styles/ZRTBSOrvane_LeftBarNavButton.h"
#include "ui/foundation/styles/ZRTBSOrvane_MBWidgetTab.h"
#include "ui/foundation/styles/ZRTBSOrvane_OnlineOfflineButton.h"
#include "ui/foundation/styles/ZRTBSOrvane_TagChoicePresetPopup.h"
#include "ui/foundation/styles/ZRTBSOrvane_TextAndSVGCentered.h"
#include "ui/foundation/styles/ZRTBS_ActionableIssuePanelButton.h"
#include "ui/foundation/styles/ZRTBS_CheckBox.h"
#include "ui/foundation/styles/ZRTBS_EngineTabs.h"
#include "ui/foundation/styles/ZRTBS_FlatDualSVG.h"
#include "ui/foundation/styles/ZRTBS_FlatSVG.h"
#include "ui/foundation/styles/ZRTBS_FlatSVGAlt.h"
#include "ui/foundation/styles/ZRTBS_FlatSVGBackplate.h"
#include "ui/foundation/styles/ZRTBS_FlatSVGFill.h"
#include "ui/foundation/styles/ZRTBS_FlatSVGPrimaryColor.h"
#include "ui/foundation/styles/ZRTBS_FlatSVGText.h"
#include "ui/foundation/styles/ZRTBS_FlatStroke.h"
#include "ui/foundation/styles/ZRTBS_KeshCollabPrimary.h"
#include "ui/foundation/styles/ZRTBS_KeshCollabTab.h"
#include "ui/foundation/styles/ZRTBS_KeshCollabText.h"
#include "ui/foundation/styles/ZRTBS_MiniRadioWithText.h"
#include "ui/foundation/styles/ZRTBS_NeumorphicSVG.h"
#include "ui/foundation/styles/ZRTBS_NeumorphicSVGAlt1.h"
#include "ui/foundation/styles/ZRTBS_NeumorphicText.h"
#include "ui/foundation/styles/ZRTBS_NeumorphicTextAlt1.h"
#include "ui/foundation/styles/ZRTBS_NeumorphicTextAlt2.h"
#include "ui/foundation/styles/ZRTBS_NeumorphicTextRed.h"
#include "ui/foundation/styles/ZRTBS_NeumorphicV2.h"
#include "ui/foundation/styles/ZRTBS_PackBrowserRow.h"
#include "ui/foundation/styles/ZRTBS_PresetBrowserRow.h"
#include "ui/foundation/styles/ZRTBS_PresetBrowserTag.h"
#include "ui/foundation/styles/ZRTBS_TextOne.h"
#include "ui/foundation/styles/ZRTBS_TextOneLabelled.h"
#include "ui/foundation/styles/ZRTBS_TextTwo.h"
#include "ui/foundation/styles/ZRTBS_VerticalPill.h"

#include <array>

namespace ZRTButtonStyleFactory
{
namespace
{
using Maker = std::unique_ptr<ZRTButtonStyleBase> (*) (ZRTButton&);

template <class Style>
std::unique_ptr<ZRTButtonStyleBase> make (ZRTButton& owner)
{
    return std::make_unique<Style> (&owner);
}

struct Entry
{
    Maker maker;
    /** False: a stand-in of the look's family draws it until its own class takes this slot. */
    bool ownLook;
};

constexpr bool own = true;
constexpr bool standIn = false;

// Indexed by the style's value. A look that gets its own class replaces its stand-in here.
// Stand-ins keep the class relation callers rely on: the labelled and two-line text looks
// derive from ZRTBS_TextOne, so a caller reaching their TextOne members stays valid.
constexpr std::array<Entry, numButtonStyles> styleTable {{
    { &make<ZRTBS_NeumorphicText>, own },                 //  0 NeumorphicText
    { &make<ZRTBS_NeumorphicTextRed>, own },              //  1 NeumorphicTextRed
    { &make<ZRTBS_NeumorphicTextAlt1>, own },             //  2 NeumorphicTextAlt1
    { &make<ZRTBS_NeumorphicTextAlt2>, own },             //  3 NeumorphicTextAlt2
    { &make<ZRTBS_NeumorphicV2>, own },                   //  4 NeumorphicV2
    { &make<ZRTBS_FlatSVG>, own },                        //  5 FlatSVG
    { &make<ZRTBS_FlatSVGAlt>, own },                     //  6 FlatSVGAlt
    { &make<ZRTBS_FlatSVGFill>, own },                    //  7 FlatSVGFill
    { &make<ZRTBS_FlatSVGBackplate>, own },               //  8 FlatSVGBackplate
    { &make<ZRTBS_FlatSVGPrimaryColor>, own },            //  9 FlatSVGPrimaryColor
    { &make<ZRTBS_FlatDualSVG>, own },                    // 10 FlatDualSVG
    { &make<ZRTBS_FlatSVGText>, own },                    // 11 FlatSVGText
    { &make<ZRTBS_FlatStroke>, own },                     // 12 FlatStroke
    { &make<ZRTBS_NeumorphicSVG>, own },                  // 13 NeumorphicSVG
    { &make<ZRTBS_NeumorphicSVGAlt1>, own },              // 14 NeumorphicSVGAlt1
    { &make<ZRTBS_TextOne>, own },                        // 15 TextOne
    { &make<ZRTBS_TextOneLabelled>, own },                // 16 TextOneLabelled
    { &make<ZRTBS_TextTwo>, own },                        // 17 TextTwo
    { &make<ZRTBS_MiniRadioWithText>, own },              // 18 MiniRadioWithText
    { &make<ZRTBS_ActionableIssuePanelButton>, own },     // 19 ActionableIssuePanelButton
    { &make<ZRTBS_CheckBox>, own },                       // 20 CheckBox
    { &make<ZRTBS_PresetBrowserTag>, own },               // 21 PresetBrowserTag
    { &make<ZRTBS_PresetBrowserRow>, own },               // 22 PresetBrowserRow
    { &make<ZRTBS_PackBrowserRow>, own },                 // 23 PackBrowserRow
    { &make<ZRTBS_EngineTabs>, own },                     // 24 EngineTabs
    { &make<ZRTBS_VerticalPill>, own },                   // 25 VerticalPill
    { &make<ZRTBSBrakka_MBWidgetTab>, own },              // 26 Brakka_MBWidgetTab
    { &make<ZRTBSOrvane_InstrumentTabButton>, own },      // 27 Orvane_InstrumentTabButton
    { &make<ZRTBSOrvane_LeftBarNavButton>, own },         // 28 Orvane_LeftBarNavButton
    { &make<ZRTBSOrvane_InstrumentPowerButton>, own },    // 29 Orvane_InstrumentPowerButton
    { &make<ZRTBSOrvane_CurveCursorModeButton>, own },    // 30 Orvane_CurveCursorModeButton
    { &make<ZRTBSOrvane_MBWidgetTab>, own },              // 31 Orvane_MBWidgetTab
    { &make<ZRTBSOrvane_DistortionTabLeft>, own },        // 32 Orvane_DistortionTabLeft
    { &make<ZRTBSOrvane_DistortionTabRight>, own },       // 33 Orvane_DistortionTabRight
    { &make<ZRTBSOrvane_TextAndSVGCentered>, own },       // 34 Orvane_TextAndSVGCentered
    { &make<ZRTBSOrvane_OnlineOfflineButton>, own },      // 35 Orvane_OnlineOfflineButton
    { &make<ZRTBSOrvane_ContentPopupRow>, own },          // 36 Orvane_ContentPopupRow
    { &make<ZRTBSOrvane_TagChoicePresetPopup>, own },     // 37 Orvane_TagChoicePresetPopup
    { &make<ZRTBS_KeshCollabTab>, own },                  // 38 KeshCollabTab
    { &make<ZRTBS_KeshCollabText>, own },                 // 39 KeshCollabText
    { &make<ZRTBS_KeshCollabPrimary>, own },              // 40 KeshCollabPrimary
}};

const Entry* findEntry (ZRTButtonStyle style)
{
    const auto index = static_cast<int> (style);
    return index >= 0 && index < numButtonStyles ? &styleTable[(size_t) index] : nullptr;
}
} // namespace

std::unique_ptr<ZRTButtonStyleBase> create (ZRTButtonStyle style, ZRTButton& owner)
{
    const auto* entry = findEntry (style);
    return entry != nullptr ? entry->maker (owner) : nullptr;
}

bool hasOwnLook (ZRTButtonStyle style)
{
    const auto* entry = findEntry (style);
    return entry != nullptr && entry->ownLook;
}
} // namespace ZRTButtonStyleFactory
