#pragma once

// Presets are read through the core's guarded XML reader, which the settings file shares.
#include "core/ZRTGuardedXml.h"

namespace ZRTPresetXml = ZRTGuardedXml;
