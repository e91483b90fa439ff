#pragma once

/** Which of the settings menu's global sections an effect view offers; handed from the view
    through its preset bar to the settings menu. */
struct ZRTFXGlobalOptionsConfig
{
    bool showPlaybackResettingMenu = true;
    bool showGlobalBPMScalarMenu = true;
};
