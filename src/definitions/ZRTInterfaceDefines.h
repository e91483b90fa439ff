#pragma once

// The shared interface definitions: colour palette and fonts.

#include "definitions/ZRTInterfaceColors.h"
#include "definitions/ZRTInterfaceFonts.h"
