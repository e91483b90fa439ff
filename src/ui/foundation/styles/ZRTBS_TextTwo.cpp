/*
 * Look 17 keeps look 15's painting and replaces only its four state colours in the constructor.
 */
#include "ui/foundation/styles/ZRTBS_TextTwo.h"

#include "definitions/ZRTInterfaceDefines.h"

ZRTBS_TextTwo::ZRTBS_TextTwo (ZRTButton* ownerButton)
    : ZRTBS_TextOne (ownerButton)
{
    using namespace ZRTInterfaceDefines::Colors;
    colours = { MONO_300, MONO_500, MONO_100, MONO_300 };
}
