#include "editor/PellixAudioProcessorEditor.h"

#include "definitions/ZRTInterfaceColors.h"

PellixAudioProcessorEditor::PellixAudioProcessorEditor (juce::AudioProcessor& audioProcessor,
                                                        ZRTProcessorInterface* processorInterface)
    : ZRTEditorBase (audioProcessor, processorInterface)
{
    auto mainView = std::make_unique<ZRTMainView> (processorInterface);

    // The product view and the effect panel take this place; until then the content is an empty
    // view of the design size.
    mainView->setContent (std::make_unique<juce::Component>());

    mMainView = std::move (mainView);
    mMainView->setBounds (0, 0, DESIGN_WIDTH, DESIGN_HEIGHT);
    mMainView->setVisible (true);
    addChildComponent (mMainView.get());

    applyDesignSize (DESIGN_WIDTH, DESIGN_HEIGHT);
}

PellixAudioProcessorEditor::~PellixAudioProcessorEditor()
{
    mMainView.reset();
}

void PellixAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (ZRTInterfaceDefines::Colors::MONO_900);
}

void PellixAudioProcessorEditor::resized()
{
    ZRTEditorBase::resized();

    if (mMainView == nullptr || getBaseWidth() <= 0)
        return;

    const auto scale = (float) getWidth() / (float) getBaseWidth();
    mMainView->setTransform (juce::AffineTransform::scale (scale));
    mMainView->setBounds (0, 0, DESIGN_WIDTH, DESIGN_HEIGHT);
}
