#include "ui/foundation/ZRTComponent.h"

#include "core/ZRTGlobalInfoInterface.h"
#include "editor/ZRTEditorBase.h"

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
    vBlankAttachment.reset();
    componentShadow.reset();
}

void ZRTComponent::setCallVBlankCallback (bool shouldCall)
{
    if (shouldCall == callVBlankCallback)
        return;

    if (shouldCall)
        vBlankAttachment = std::make_unique<juce::VBlankAttachment> (
            this, [this] { runVBlankStep (juce::Time::getMillisecondCounterHiRes()); });
    else
        vBlankAttachment.reset();

    callVBlankCallback = shouldCall;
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
    if (mProcessorInterface != nullptr)
        if (const auto* globalInfo = mProcessorInterface->getGlobalInfo())
            return globalInfo->getFrameRateIntervalMilliseconds();
    return defaultFrameIntervalMilliseconds;
}

juce::Rectangle<float> ZRTComponent::getBoundsRelativeToEditor() const
{
    const ZRTEditorBase* editor = nullptr;
    for (auto* ancestor = getParentComponent(); ancestor != nullptr && editor == nullptr; ancestor = ancestor->getParentComponent())
        editor = dynamic_cast<const ZRTEditorBase*> (ancestor);

    if (editor == nullptr)
        return {};

    const auto editorOrigin = getLocalArea (editor, juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), (float) getHeight()));
    const auto scale = (float) editor->getScaleFactor();
    return { -editorOrigin.getX(), -editorOrigin.getY(), editorOrigin.getWidth() * scale, editorOrigin.getHeight() * scale };
}

void ZRTComponent::enablementChanged()
{
    updateDimming (true);
}

void ZRTComponent::parentHierarchyChanged()
{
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
