#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace pellix::test
{
/** Stands where a window's peer would, as a root component's cached image, and collects the
    areas that the components below invalidate (in the root's coordinates). */
class DirtyAreaRecorder : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}

    bool invalidateAll() override
    {
        mEverything = true;
        return true;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        mAreas.add (area);
        return true;
    }

    void releaseResources() override {}

    const juce::RectangleList<int>& areas() const noexcept { return mAreas; }
    bool invalidatedEverything() const noexcept { return mEverything; }

    void clear()
    {
        mAreas.clear();
        mEverything = false;
    }

    /** The areas since the last call (all of `whole` after an invalidateAll), then clears. */
    juce::RectangleList<int> take (juce::Rectangle<int> whole)
    {
        auto taken = mEverything ? juce::RectangleList<int> (whole) : mAreas;
        clear();
        return taken;
    }

private:
    juce::RectangleList<int> mAreas;
    bool mEverything = false;
};
} // namespace pellix::test
