#pragma once

#include "editor/ZRTMainViewBase.h"

#include <memory>

/** The product's main view: the base's overlays above one content component (the product view).
    Message thread only. */
class ZRTMainView : public ZRTMainViewBase
{
public:
    explicit ZRTMainView (ZRTProcessorInterface* processorInterface);
    ~ZRTMainView() override;

    /** Takes the content (dropping any previous one), shows it below every other child and
        re-stacks the overlays above it without changing their visibility. */
    void setContent (std::unique_ptr<juce::Component> content);
    juce::Component* getContent() const noexcept { return mContent.get(); }

    void resized() override;

private:
    std::unique_ptr<juce::Component> mContent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTMainView)
};
