#pragma once

#include <cstdint>

/** The looks a `ZRTButton` can take, by number. Values are stored and passed as 32-bit integers
    and keep their numbers for good: views and saved layouts name a look by its value. Each value
    is drawn by the style class of the same name with the prefix `ZRTBS` (e.g. `FlatSVG` by
    `ZRTBS_FlatSVG`, `Orvane_LeftBarNavButton` by `ZRTBSOrvane_LeftBarNavButton`). */
enum class ZRTButtonStyle : std::int32_t
{
    NeumorphicText = 0,
    NeumorphicTextRed = 1,
    NeumorphicTextAlt1 = 2,
    NeumorphicTextAlt2 = 3,
    NeumorphicV2 = 4,
    FlatSVG = 5,
    FlatSVGAlt = 6,
    FlatSVGFill = 7,
    FlatSVGBackplate = 8,
    FlatSVGPrimaryColor = 9,
    FlatDualSVG = 10,
    FlatSVGText = 11,
    FlatStroke = 12,
    NeumorphicSVG = 13,
    NeumorphicSVGAlt1 = 14,
    TextOne = 15,
    TextOneLabelled = 16,
    TextTwo = 17,
    MiniRadioWithText = 18,
    ActionableIssuePanelButton = 19,
    CheckBox = 20,
    PresetBrowserTag = 21,
    PresetBrowserRow = 22,
    PackBrowserRow = 23,
    EngineTabs = 24,
    VerticalPill = 25,
    Brakka_MBWidgetTab = 26,
    Orvane_InstrumentTabButton = 27,
    Orvane_LeftBarNavButton = 28,
    Orvane_InstrumentPowerButton = 29,
    Orvane_CurveCursorModeButton = 30,
    Orvane_MBWidgetTab = 31,
    Orvane_DistortionTabLeft = 32,
    Orvane_DistortionTabRight = 33,
    Orvane_TextAndSVGCentered = 34,
    Orvane_OnlineOfflineButton = 35,
    Orvane_ContentPopupRow = 36,
    Orvane_TagChoicePresetPopup = 37,
    KeshCollabTab = 38,
    KeshCollabText = 39,
    KeshCollabPrimary = 40
};

/** The number of looks: valid values run from 0 to `numButtonStyles - 1`. */
inline constexpr int numButtonStyles = 41;
