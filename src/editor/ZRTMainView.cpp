/*
 * Keeps one content component under the base's overlays, sized to the whole view, and replaces it
 * on each setContent call.
 */
#include "editor/ZRTMainView.h"

ZRTMainView::ZRTMainView (ZRTProcessorInterface* processorInterface)
    : ZRTMainViewBase (processorInterface)
{
}

ZRTMainView::~ZRTMainView()
{
    // The content is destroyed here, before the base destructor clears the overlays and the
    // actionable-issue view.
    mContent.reset();
}

void ZRTMainView::setContent (std::unique_ptr<juce::Component> content)
{
    if (mContent != nullptr)
        removeChildComponent (mContent.get());

    mContent = std::move (content);
    if (mContent == nullptr)
        return;

    mContent->setVisible (true);
    // Index 0 places the content below every existing child; restackOverlays then lifts each
    // overlay above it again.
    addChildComponent (mContent.get(), 0);
    mContent->setBounds (getLocalBounds());
    restackOverlays();
}

void ZRTMainView::resized()
{
    ZRTMainViewBase::resized();

    if (mContent != nullptr)
        mContent->setBounds (getLocalBounds());
}
