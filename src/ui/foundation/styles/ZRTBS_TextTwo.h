#pragma once

#include "ui/foundation/styles/ZRTBS_TextOne.h"

/** Look 17: look 15 in grey tones (lighter while on). */
class ZRTBS_TextTwo : public ZRTBS_TextOne
{
public:
    explicit ZRTBS_TextTwo (ZRTButton* ownerButton);
};
