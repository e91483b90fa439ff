#pragma once

// A real processor with its editor, in a support folder of its own, on a known arrangement of
// screens.

#include "core/ZRTGlobalInfoDefines.h"
#include "core/ZRTGlobalInfoInterface.h"
#include "editor/PellixAudioProcessorEditor.h"
#include "editor/ZRTEditorDisplays.h"
#include "shell/PellixAudioProcessor.h"
#include "support/TestSupportFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace pellix::test
{
/** One display with a task bar's worth of its height reserved. */
inline ZRTEditorDisplayArea makeDisplay (int x, int y, int width, int height, int reservedHeight = 0)
{
    return { { x, y, width, height }, { x, y, width, height - reservedHeight } };
}

class EditorRig
{
public:
    explicit EditorRig (std::vector<ZRTEditorDisplayArea> displays = { makeDisplay (0, 0, 1920, 1080, 40) })
        : mDisplays (std::move (displays))
    {
    }

    ~EditorRig() { mEditor.reset(); }

    PellixAudioProcessor& processor() { return *mProcessor; }
    ZRTGlobalInfoInterface& settings() { return *mProcessor->getGlobalInfo(); }

    PellixAudioProcessorEditor& openEditor()
    {
        mEditor.reset();
        auto* editor = mProcessor->createEditor();
        mEditor.reset (dynamic_cast<PellixAudioProcessorEditor*> (editor));
        EXPECT_NE (mEditor, nullptr) << "createEditor does not build the product's editor";
        if (mEditor == nullptr)
            delete editor;
        return *mEditor;
    }

    void closeEditor() { mEditor.reset(); }
    PellixAudioProcessorEditor* editor() { return mEditor.get(); }

    /** Writes a value for the scale factor straight into the settings file, as another instance
        or a damaged file would leave it. */
    void storeScaleFactorInFile (const juce::String& valueText)
    {
        auto file = settings().getGlobalSettingsFile();
        auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        xml->setAttribute (ZRTGlobalInfoDefines::EDITOR_SCALE_FACTOR, valueText);
        ASSERT_TRUE (xml->writeTo (file));
    }

    juce::var storedScaleFactor() { return settings().getSetting (ZRTGlobalInfoDefines::EDITOR_SCALE_FACTOR, {}); }

private:
    TemporarySupportFolder mSupport;
    ZRTEditorDisplays::ScopedOverride mDisplays;
    std::unique_ptr<PellixAudioProcessor> mProcessor = std::make_unique<PellixAudioProcessor>();
    std::unique_ptr<PellixAudioProcessorEditor> mEditor;
};
} // namespace pellix::test
