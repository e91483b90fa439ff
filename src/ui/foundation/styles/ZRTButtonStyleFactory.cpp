/*
 * Creates a button's style object from a ZRTButtonStyle value. A table holds one maker function
 * per style at the index equal to that style's value; create turns the value into an index, checks
 * it against numButtonStyles and calls that maker, which builds the style with the owner's address
 * and returns it in a unique_ptr. Being constexpr, the table is filled at compile time and needs
 * no setup before create runs. The listed order is the whole mapping, so a new style's maker goes
 * at the position equal to its value.
 */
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

// Each instantiation turns one style's constructor into a plain function with the single Maker
// signature, so all styles fit in one array of function pointers; a style that cannot be built
// from a ZRTButton pointer or is not a ZRTButtonStyleBase stops the table from compiling, as do
// more entries than numButtonStyles.
template <class Style>
std::unique_ptr<ZRTButtonStyleBase> make (ZRTButton& owner)
{
    // The style is given the owner's address, and the returned unique_ptr hands ownership of the
    // new style to the caller of create.
    return std::make_unique<Style> (&owner);
}

// Indexed by the style's value.
constexpr std::array<Maker, numButtonStyles> styleTable {{
    &make<ZRTBS_NeumorphicText>,                    //  0 NeumorphicText
    &make<ZRTBS_NeumorphicTextRed>,                 //  1 NeumorphicTextRed
    &make<ZRTBS_NeumorphicTextAlt1>,                //  2 NeumorphicTextAlt1
    &make<ZRTBS_NeumorphicTextAlt2>,                //  3 NeumorphicTextAlt2
    &make<ZRTBS_NeumorphicV2>,                      //  4 NeumorphicV2
    &make<ZRTBS_FlatSVG>,                           //  5 FlatSVG
    &make<ZRTBS_FlatSVGAlt>,                        //  6 FlatSVGAlt
    &make<ZRTBS_FlatSVGFill>,                       //  7 FlatSVGFill
    &make<ZRTBS_FlatSVGBackplate>,                  //  8 FlatSVGBackplate
    &make<ZRTBS_FlatSVGPrimaryColor>,               //  9 FlatSVGPrimaryColor
    &make<ZRTBS_FlatDualSVG>,                       // 10 FlatDualSVG
    &make<ZRTBS_FlatSVGText>,                       // 11 FlatSVGText
    &make<ZRTBS_FlatStroke>,                        // 12 FlatStroke
    &make<ZRTBS_NeumorphicSVG>,                     // 13 NeumorphicSVG
    &make<ZRTBS_NeumorphicSVGAlt1>,                 // 14 NeumorphicSVGAlt1
    &make<ZRTBS_TextOne>,                           // 15 TextOne
    &make<ZRTBS_TextOneLabelled>,                   // 16 TextOneLabelled
    &make<ZRTBS_TextTwo>,                           // 17 TextTwo
    &make<ZRTBS_MiniRadioWithText>,                 // 18 MiniRadioWithText
    &make<ZRTBS_ActionableIssuePanelButton>,        // 19 ActionableIssuePanelButton
    &make<ZRTBS_CheckBox>,                          // 20 CheckBox
    &make<ZRTBS_PresetBrowserTag>,                  // 21 PresetBrowserTag
    &make<ZRTBS_PresetBrowserRow>,                  // 22 PresetBrowserRow
    &make<ZRTBS_PackBrowserRow>,                    // 23 PackBrowserRow
    &make<ZRTBS_EngineTabs>,                        // 24 EngineTabs
    &make<ZRTBS_VerticalPill>,                      // 25 VerticalPill
    &make<ZRTBSBrakka_MBWidgetTab>,                 // 26 Brakka_MBWidgetTab
    &make<ZRTBSOrvane_InstrumentTabButton>,         // 27 Orvane_InstrumentTabButton
    &make<ZRTBSOrvane_LeftBarNavButton>,            // 28 Orvane_LeftBarNavButton
    &make<ZRTBSOrvane_InstrumentPowerButton>,       // 29 Orvane_InstrumentPowerButton
    &make<ZRTBSOrvane_CurveCursorModeButton>,       // 30 Orvane_CurveCursorModeButton
    &make<ZRTBSOrvane_MBWidgetTab>,                 // 31 Orvane_MBWidgetTab
    &make<ZRTBSOrvane_DistortionTabLeft>,           // 32 Orvane_DistortionTabLeft
    &make<ZRTBSOrvane_DistortionTabRight>,          // 33 Orvane_DistortionTabRight
    &make<ZRTBSOrvane_TextAndSVGCentered>,          // 34 Orvane_TextAndSVGCentered
    &make<ZRTBSOrvane_OnlineOfflineButton>,         // 35 Orvane_OnlineOfflineButton
    &make<ZRTBSOrvane_ContentPopupRow>,             // 36 Orvane_ContentPopupRow
    &make<ZRTBSOrvane_TagChoicePresetPopup>,        // 37 Orvane_TagChoicePresetPopup
    &make<ZRTBS_KeshCollabTab>,                     // 38 KeshCollabTab
    &make<ZRTBS_KeshCollabText>,                    // 39 KeshCollabText
    &make<ZRTBS_KeshCollabPrimary>,                 // 40 KeshCollabPrimary
}};

} // namespace

// Returns null instead of a style for a value outside the table, so callers must check the result;
// a value in range yields a newly built style on each call, none shared between buttons.
std::unique_ptr<ZRTButtonStyleBase> create (ZRTButtonStyle style, ZRTButton& owner)
{
    // Example: a style whose value is 4 gives index 4, the fifth entry, which builds
    // ZRTBS_NeumorphicV2.
    const auto index = static_cast<int> (style);
    // Both bounds are checked because a cast enum can hold any integer of its underlying type,
    // such as -1; the size_t conversion comes after the check, so a negative value is never turned
    // into a huge index.
    return index >= 0 && index < numButtonStyles ? styleTable[(size_t) index] (owner) : nullptr;
}
} // namespace ZRTButtonStyleFactory
