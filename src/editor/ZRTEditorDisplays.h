#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

/** One display as the editor's size rules see it: its whole area and the part left for windows
    (without task bars and docks), both in logical screen pixels. */
struct ZRTEditorDisplayArea
{
    juce::Rectangle<int> totalArea;
    juce::Rectangle<int> userArea;
};

/** Which display shows the editor and which predefined scale factor fits on it. The rules are
    plain functions over a list of display areas, so that they can be checked against any
    arrangement of screens; the editor feeds them the desktop's displays. Message thread only. */
class ZRTEditorDisplays
{
public:
    /** The desktop's displays, in the desktop's order (or the installed override). */
    static std::vector<ZRTEditorDisplayArea> getDisplayAreas();

    /** The display that shows a window with these screen bounds: the first whose total area
        contains the window's centre, else the one whose centre lies nearest (whole pixels, the
        later one on a tie); none when there are no displays. */
    static std::optional<ZRTEditorDisplayArea> findDisplayFor (juce::Rectangle<int> screenBounds,
                                                               const std::vector<ZRTEditorDisplayArea>& displays);

    /** Whether the editor at `factor` times its base size fits the display's user area (99 % of
        its width, 95 % of its height). Without a display every factor up to 2 fits. */
    static bool factorFits (double factor, const std::optional<ZRTEditorDisplayArea>& display,
                            int baseWidth, int baseHeight);

    /** The predefined factor nearest to `requested` that fits (the smaller of two equally near
        ones); 0.5 when none fits. */
    static double snapToDefinedScaleFactor (double requested, const std::optional<ZRTEditorDisplayArea>& display,
                                            int baseWidth, int baseHeight);

    /** Replaces the desktop's displays for as long as it lives (tests arrange screens with it). */
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (std::vector<ZRTEditorDisplayArea> displays);
        ~ScopedOverride();

        ScopedOverride (const ScopedOverride&) = delete;
        ScopedOverride& operator= (const ScopedOverride&) = delete;

    private:
        std::optional<std::vector<ZRTEditorDisplayArea>> mPrevious;
    };
};
