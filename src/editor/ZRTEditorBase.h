#pragma once

#include "core/ZRTProcessorAccess.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The product-independent part of the plug-in's editor window. Widgets find the nearest
    enclosing editor to turn their editor-relative bounds into window pixels. */
class ZRTEditorBase : public juce::AudioProcessorEditor,
                      public ZRTProcessorAccess
{
public:
    ZRTEditorBase (juce::AudioProcessor& audioProcessor, ZRTProcessorInterface* processorInterface);
    ~ZRTEditorBase() override;

    /** The editor scale factor from the global setting "EDITOR_SCALE_FACTOR". While the setting
        is absent, the factor 1.0 is stored first and returned. */
    double getScaleFactor() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTEditorBase)
};
