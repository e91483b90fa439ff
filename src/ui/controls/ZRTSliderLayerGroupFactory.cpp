#include "ui/controls/ZRTKnobStyleFactory.h"

// The slider styles' groups are built here, one case per style.
std::unique_ptr<ZRTKnobLayerGroupBase> ZRTKnobStyleFactory::createSliderLayerGroup (ZRTParameterKnob&, ZRTParameterKnobStyle)
{
    return nullptr;
}
