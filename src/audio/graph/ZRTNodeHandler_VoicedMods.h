#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <list>
#include <vector>

class ZRTProcessorNodeBase;

/** The per-voice modulation holder of polyphonic nodes. This product's node has no voices of its
    own, so the holder stays empty; `prepare` only acts when voices exist. */
class ZRTNodeHandler_VoicedMods
{
public:
    static constexpr float noValueMarker = -10000.0f;

    explicit ZRTNodeHandler_VoicedMods (ZRTProcessorNodeBase& node) : mNode (node) {}
    virtual ~ZRTNodeHandler_VoicedMods() = default;

    /** Re-initialises the per-voice values when there are voices. Never on the audio thread. */
    void prepare()
    {
        if (mNumVoices < 1)
            return;

        mPendingCount = 0;
        mPendingVoices.clear();
        mVoiceValues.assign (static_cast<size_t> (mNumVoices), noValueMarker);
        mVoiceTargets.assign (static_cast<size_t> (mNumVoices), noValueMarker);

        if (mOnVoicesReset)
            mOnVoicesReset();
    }

    int getNumVoices() const noexcept { return mNumVoices; }
    ZRTProcessorNodeBase& getNode() const noexcept { return mNode; }

    std::function<void()> mOnVoicesReset;

private:
    int mNumVoices = 0;
    std::vector<float> mVoiceValues;
    std::vector<float> mVoiceTargets;
    std::list<int> mPendingVoices;
    int mPendingCount = 0;
    ZRTProcessorNodeBase& mNode;

    JUCE_DECLARE_NON_COPYABLE (ZRTNodeHandler_VoicedMods)
};
