#pragma once

#include "editor/ZRTTopBarSubPresetButton.h"

#include <optional>

/** The top bar's random button: loads a sub-preset of the group picked at random, never the one
    the node holds and never the User folder's default. Message thread only. */
class ZRTTopBarRandomPresetButton : public ZRTTopBarSubPresetButton
{
public:
    explicit ZRTTopBarRandomPresetButton (ZRTProcessorInterface* processorInterfaceToUse);

    /** The ordinary press, then `loadRandomSubPreset`. */
    void mouseDown (const juce::MouseEvent& event) override;

    /** Picks a candidate at random and loads it with a fade. Returns the file asked for, or a
        default `juce::File` when there was no candidate (or no sub-preset mode). */
    juce::File loadRandomSubPreset();

    /** The files of `files`, in their order, that may be picked: not a "Default" (any case)
        directly inside `userFolder`, and not the node's current sub-preset: `loadedFile` when the
        node still holds the file it was loaded from (whatever name that file stores), else any
        file named `currentName` (any case) when that is not empty. */
    static juce::Array<juce::File> collectCandidates (const juce::Array<juce::File>& files,
                                                      const juce::File& userFolder,
                                                      const juce::File& loadedFile,
                                                      const juce::String& currentName);

    /** Seeds every later pick with `seed` instead of a random seed (tests). */
    void setRandomSeed (std::optional<juce::int64> seed) { mSeed = seed; }

private:
    std::optional<juce::int64> mSeed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTTopBarRandomPresetButton)
};
