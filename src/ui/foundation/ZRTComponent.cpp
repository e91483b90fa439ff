#include "ui/foundation/ZRTComponent.h"

#include "core/ZRTGlobalInfoInterface.h"
#include "ui/foundation/ZRTFrameClock.h"
#include "ui/foundation/ZRTScaledEditor.h"

namespace
{
// A refresh that comes slightly early (display timing jitter) still counts as the next frame.
constexpr double frameAllowanceMilliseconds = 2.0;
constexpr double defaultFrameIntervalMilliseconds = 1000.0 / 60.0;
} // namespace

ZRTComponent::ZRTComponent (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface), ZRTMessageListener (processorInterface)
{
    componentShadow = std::make_unique<ZRTComponentShadow> (processorInterface);
    componentShadow->attachToComponent (this);
}

ZRTComponent::~ZRTComponent()
{
    if (mFrameClock != nullptr)
        mFrameClock->removeFrameClient (*this);
    mFrameClock = nullptr;
    vBlankAttachment.reset();
    componentShadow.reset();
}

void ZRTComponent::setCallVBlankCallback (bool shouldCall)
{
    if (shouldCall == callVBlankCallback)
        return;

    callVBlankCallback = shouldCall;
    updateFrameSource();
}

void ZRTComponent::updateFrameSource()
{
    auto* clock = callVBlankCallback ? ZRTFrameClock::findFor (this) : nullptr;

    if (clock != mFrameClock)
    {
        if (mFrameClock != nullptr)
            mFrameClock->removeFrameClient (*this);

        mFrameClock = clock;

        if (mFrameClock != nullptr)
            mFrameClock->addFrameClient (*this);
    }

    // Outside a clock's window (a widget on its own, a test's component) the widget keeps the
    // display refresh of its own peer.
    const auto needsOwnAttachment = callVBlankCallback && mFrameClock == nullptr;

    if (needsOwnAttachment && vBlankAttachment == nullptr)
        vBlankAttachment = std::make_unique<juce::VBlankAttachment> (
            this, [this] { runVBlankStep (juce::Time::getMillisecondCounterHiRes()); });
    else if (! needsOwnAttachment)
        vBlankAttachment.reset();
}

void ZRTComponent::frameClockGone (ZRTFrameClock& clock) noexcept
{
    if (mFrameClock == &clock)
        mFrameClock = nullptr;
}

bool ZRTComponent::isShowingInFrame() const
{
    if (mFrameClock == nullptr)
        return isShowing();

    // Visibility flags are the widget's own; only the window's state needs the window system,
    // and the clock asked that once for this frame.
    for (auto* c = static_cast<const juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;

    return mFrameClock->isWindowShowingThisFrame();
}

bool ZRTComponent::isFirstFrameAfterHidden() const noexcept
{
    return mFrameClock != nullptr && mFrameClock->isFirstShowingFrame();
}

void ZRTComponent::runVBlankStep (double nowMilliseconds)
{
    if (! isFrameDue (nowMilliseconds, lastVBlankCallbackTime, getFrameIntervalMilliseconds()))
        return;

    // Stored first: the callback may switch itself off or even delete this widget.
    lastVBlankCallbackTime = nowMilliseconds;
    onVBlankCallback();
}

bool ZRTComponent::isFrameDue (double nowMilliseconds, double lastMilliseconds, double intervalMilliseconds) noexcept
{
    return nowMilliseconds - lastMilliseconds > intervalMilliseconds - frameAllowanceMilliseconds;
}

double ZRTComponent::getFrameIntervalMilliseconds() const
{
    return frameIntervalMillisecondsOf (mProcessorInterface);
}

double ZRTComponent::frameIntervalMillisecondsOf (ZRTProcessorInterface* processorInterface)
{
    if (const auto* globalInfo = globalInfoOf (processorInterface))
        return globalInfo->getFrameRateIntervalMilliseconds();
    return defaultFrameIntervalMilliseconds;
}

juce::Rectangle<float> ZRTComponent::getBoundsRelativeToEditor() const
{
    const juce::Component* editor = nullptr;
    const ZRTScaledEditor* scaled = nullptr;
    for (auto* ancestor = getParentComponent(); ancestor != nullptr && scaled == nullptr; ancestor = ancestor->getParentComponent())
        if ((scaled = dynamic_cast<const ZRTScaledEditor*> (ancestor)) != nullptr)
            editor = ancestor;

    if (editor == nullptr)
        return {};

    const auto editorOrigin = getLocalArea (editor, juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), (float) getHeight()));
    const auto scale = (float) scaled->getScaleFactor();
    return { -editorOrigin.getX(), -editorOrigin.getY(), editorOrigin.getWidth() * scale, editorOrigin.getHeight() * scale };
}

void ZRTComponent::enablementChanged()
{
    updateDimming (true);
}

void ZRTComponent::parentHierarchyChanged()
{
    if (callVBlankCallback)
        updateFrameSource();

    // Only a change of the effective enablement touches the alpha: an alpha other code set stays.
    updateDimming (false);
}

void ZRTComponent::updateDimming (bool force)
{
    updateDimmingOf (*this, isDimmed, force);
}

void ZRTComponent::updateDimmingOf (juce::Component& component, bool& isDimmed, bool force)
{
    const auto shouldDim = ! component.isEnabled();
    if (! force && shouldDim == isDimmed)
        return;

    isDimmed = shouldDim;
    component.setAlpha (shouldDim ? 0.75f : 1.0f);
}
