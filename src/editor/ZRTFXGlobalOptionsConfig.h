#pragma once

/** Which optional submenus an effect view's settings menu offers. The product view hands it to
    the preset bar, which hands it on to the settings menu. */
struct ZRTFXGlobalOptionsConfig
{
    /** The "Playback behavior" submenu: whether the nodes reset when the transport starts or
        stops. */
    bool showPlaybackResettingMenu = true;
    /** The "Internal BPM" submenu: the instance's tempo multiplier. */
    bool showGlobalBPMScalarMenu = true;
};
