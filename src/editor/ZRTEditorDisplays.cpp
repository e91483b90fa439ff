/*
 * Works out which display shows the editor and which entry of the predefined scale-factor table
 * fits on it, as plain functions over a list of display areas. getDisplayAreas supplies that list
 * from the desktop, unless a ScopedOverride has installed one in a process-wide function-local
 * static. findDisplayFor picks one display from a window's screen bounds. snapToDefinedScaleFactor
 * walks the factor table and checks each candidate against that display with factorFits. Each
 * override puts back the list it replaced when it ends.
 */
#include "editor/ZRTEditorDisplays.h"

#include "core/ZRTGlobalInfoDefines.h"

#include <cmath>
#include <limits>

namespace
{
// Created on first use; an empty optional means the real desktop is asked.
std::optional<std::vector<ZRTEditorDisplayArea>>& displayOverride()
{
    static std::optional<std::vector<ZRTEditorDisplayArea>> displays;
    return displays;
}
} // namespace

std::vector<ZRTEditorDisplayArea> ZRTEditorDisplays::getDisplayAreas()
{
    // An installed override wins even when its list is empty, and then no display is found at all.
    if (const auto& installed = displayOverride())
        return *installed;

    std::vector<ZRTEditorDisplayArea> result;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        result.push_back ({ display.totalArea, display.userArea });
    return result;
}

std::optional<ZRTEditorDisplayArea> ZRTEditorDisplays::findDisplayFor (juce::Rectangle<int> screenBounds,
                                                                       const std::vector<ZRTEditorDisplayArea>& displays)
{
    // Integer halving: bounds at x 100 with width 901 give a centre x of 550.
    const juce::Point<int> centre { screenBounds.getX() + screenBounds.getWidth() / 2,
                                    screenBounds.getY() + screenBounds.getHeight() / 2 };

    // On overlapping total areas the earlier display in list order is taken.
    for (const auto& display : displays)
        if (display.totalArea.contains (centre))
            return display;

    // Reached when the centre lies on no display, e.g. a window dragged off every screen; with an
    // empty list the optional stays empty.
    std::optional<ZRTEditorDisplayArea> nearest;
    auto nearestDistance = std::numeric_limits<int>::max();

    for (const auto& display : displays)
    {
        const auto& area = display.totalArea;
        const juce::Point<int> displayCentre { area.getX() + area.getWidth() / 2, area.getY() + area.getHeight() / 2 };
        // The distance is truncated to whole pixels, and the `<=` below lets a later display win a
        // tie.
        const auto distance = (int) centre.getDistanceFrom (displayCentre);

        if (distance <= nearestDistance)
        {
            nearestDistance = distance;
            nearest = display;
        }
    }

    return nearest;
}

bool ZRTEditorDisplays::factorFits (double factor, const std::optional<ZRTEditorDisplayArea>& display,
                                    int baseWidth, int baseHeight)
{
    // Before the design size is known, or without a display, factors up to 2.0 count as fitting.
    if (! display.has_value() || baseWidth <= 0 || baseHeight <= 0)
        return factor <= 2.0;

    // Example: a user area of 1920x1040 and a base of 800x600 give limits of 2.376 by width and
    // 1.6467 by height, so 1.5 fits and 2.0 does not.
    return factor <= display->userArea.getWidth() / (double) baseWidth * 0.99
        && factor <= display->userArea.getHeight() / (double) baseHeight * 0.95;
}

double ZRTEditorDisplays::snapToDefinedScaleFactor (double requested, const std::optional<ZRTEditorDisplayArea>& display,
                                                    int baseWidth, int baseHeight)
{
    const auto& factors = ZRTGlobalInfoDefines::EDITOR_SCALE_FACTORS;
    // If no entry fits, bestIndex stays 0 and the table's first entry is returned.
    size_t bestIndex = 0;
    auto bestDistance = std::numeric_limits<double>::max();

    for (size_t i = 0; i < factors.size(); ++i)
    {
        const auto distance = std::abs (requested - factors[i]);

        // The strict `<` keeps the earlier of two equally near entries.
        if (distance < bestDistance && factorFits (factors[i], display, baseWidth, baseHeight))
        {
            bestIndex = i;
            bestDistance = distance;
        }
    }

    return factors[bestIndex];
}

// Copies the current override before replacing it, so nested overrides unwind correctly when they
// are destroyed innermost first.
ZRTEditorDisplays::ScopedOverride::ScopedOverride (std::vector<ZRTEditorDisplayArea> displays)
    : mPrevious (displayOverride())
{
    displayOverride() = std::move (displays);
}

ZRTEditorDisplays::ScopedOverride::~ScopedOverride()
{
    displayOverride() = mPrevious;
}
