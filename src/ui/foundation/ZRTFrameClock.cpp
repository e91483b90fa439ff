#include "ui/foundation/ZRTFrameClock.h"

#include "ui/foundation/ZRTComponent.h"

#include <algorithm>
#include <utility>

ZRTFrameClock::~ZRTFrameClock()
{
    // Widgets that outlive their clock (children are not told when a parent is deleted) must not
    // reach back into it.
    for (auto* client : mClients)
        if (client != nullptr)
            client->frameClockGone (*this);
}

void ZRTFrameClock::addFrameClient (ZRTComponent& client)
{
    if (! hasFrameClient (client))
        mClients.push_back (&client);
}

void ZRTFrameClock::removeFrameClient (ZRTComponent& client)
{
    const auto found = std::find (mClients.begin(), mClients.end(), &client);
    if (found == mClients.end())
        return;

    // While stepping, the loop's indices must stay valid: leave a hole and close it afterwards.
    if (mIsStepping)
    {
        *found = nullptr;
        mHasRemovedDuringStep = true;
    }
    else
    {
        mClients.erase (found);
    }
}

bool ZRTFrameClock::hasFrameClient (const ZRTComponent& client) const noexcept
{
    return std::find (mClients.begin(), mClients.end(), &client) != mClients.end();
}

int ZRTFrameClock::getNumFrameClients() const noexcept
{
    return (int) std::count_if (mClients.begin(), mClients.end(), [] (auto* c) { return c != nullptr; });
}

bool ZRTFrameClock::stepFrame (double nowMilliseconds)
{
    if (mIsStepping || mClients.empty())
        return false;

    if (! ZRTComponent::isFrameDue (nowMilliseconds, mLastFrameTime, getFrameIntervalMilliseconds()))
        return false;

    mLastFrameTime = nowMilliseconds;
    mShowedBefore = mShowingThisFrame;
    ++mNumShowingQueries;
    mShowingThisFrame = isWindowShowing();

    if (! mShowingThisFrame)
        return false;

    mIsStepping = true;

    // By index: a client's step may add widgets (appended, stepped from the next frame on) or
    // remove them (left as holes).
    for (size_t i = 0, n = mClients.size(); i < n; ++i)
        if (auto* client = mClients[i])
            client->runVBlankStep (nowMilliseconds);

    mIsStepping = false;
    compactClients();
    return true;
}

void ZRTFrameClock::compactClients()
{
    if (! std::exchange (mHasRemovedDuringStep, false))
        return;

    mClients.erase (std::remove (mClients.begin(), mClients.end(), nullptr), mClients.end());
}

ZRTFrameClock* ZRTFrameClock::findFor (juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* clock = dynamic_cast<ZRTFrameClock*> (c))
            return clock;

    return nullptr;
}
