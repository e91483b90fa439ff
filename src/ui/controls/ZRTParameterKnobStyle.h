#pragma once

/** The looks a parameter knob can take; each selects one layer group (see
    ZRTKnobStyleFactory). The factory builds the values 0 to 13; 15 and 17 are known only to the
    knob container's label layout and have no group. */
enum class ZRTParameterKnobStyle : int
{
    RotaryMacroSmall = 0,
    RotaryMacroLarge = 1,
    RotaryMacroMini = 2,
    RotaryGear = 3,
    RotaryLightSteelMini = 4,
    RotaryDarkSteelMini = 5,
    SliderHorizontalSmall = 6,
    SliderVerticalSmall = 7,
    SliderVerticalMini = 8,
    SliderHorizontalLarge = 9,
    SliderHorizontalMeterLarge = 10,
    SliderVerticalMeterLarge = 11,
    SliderHorizontalTiny = 12,
    SliderHorizontalDryWet = 13
};
