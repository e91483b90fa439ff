#pragma once

#include "editor/ZRTEffectMorphingLFODisplay.h"
#include "editor/ZRTEffectPanelBase.h"
#include "editor/ZRTPellixDisplay.h"
#include "editor/ZRTPellixFilterGraphic.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/ZRTDropdown.h"

#include <memory>
#include <variant>
#include <vector>

class ZRTPellixNode;
class ZRTParameter;

/** The product's editor page: the chorus controls over the backplate in three sections (the
    modulation column on the left, the chorus controls and the tap display in the middle, the
    voices and filter controls on the right), on the common effect frame.

    `connectToNode` binds every control of the page and of the frame to the chorus node and
    builds the three live displays; `verifyEnablementStates` greys out and shades the sections
    whose bypass is on and keeps the mode texts and the filter graphic in step. Message thread
    only. */
class ZRTPellixView : public ZRTEffectPanelBase
{
public:
    /** Where the displays and the bypass shading sit, in design pixels of the 746 x 431 panel.
        The controls' places are in their rows (`getControlRows`). */
    struct Layout
    {
        inline static const juce::Rectangle<int> tapDisplay { 196, 36, 457, 158 };
        inline static const juce::Rectangle<int> lfoScope { 19, 67, 159, 77 };
        inline static const juce::Rectangle<int> filterGraphic { 559, 236, 168, 77 };
        /** The shading over a bypassed section: lower corners rounded, upper corners square. */
        inline static const juce::Rectangle<int> modulationShade { 11, 59, 176, 331 };
        inline static const juce::Rectangle<int> filterShade { 550, 226, 186, 164 };
    };

    /** The looks of the page's buttons and dropdowns (knobs take a `ZRTParameterKnobStyle`). */
    enum class ButtonLook
    {
        Sync,       ///< text button "Sync" with its own drop shadow
        Bypass,     ///< power switch of a section; a click re-runs the enablement rules
        ChorusMode  ///< both states alike, only the text tells the mode; re-runs the rules
    };

    enum class DropdownLook
    {
        VoiceCount, ///< the voice count as a big number, nothing around it
        FilterMode  ///< "Filter" or "Multi-Band" between two arrows; re-runs the rules
    };

    /** The section whose bypass switch greys out a control; `AlwaysOn`: never greyed out. */
    enum class Section
    {
        AlwaysOn,
        Modulation,
        Filter
    };

    /** One control of the page and everything the view does with it: its look, its tooltip,
        what it binds to (a node parameter slot, or a node property), its place (a top-left
        corner for knobs, which keep their style's size; bounds otherwise) and the section
        whose bypass disables it. The rows are in the order the controls are added, bottom
        first. */
    struct ControlRow
    {
        juce::Component& control;
        std::variant<ZRTParameterKnobStyle, ButtonLook, DropdownLook> look;
        juce::String tooltip;
        std::variant<int, juce::Identifier> binding;
        std::variant<juce::Point<int>, juce::Rectangle<int>> place;
        Section section;
    };

    /** The panel type is not used (the frame always takes 0). */
    ZRTPellixView (ZRTProcessorInterface* processorInterface, ZRTEffectPanelType panelType);
    ~ZRTPellixView() override;

    void resetNode() override {}
    void connectToNode() override;
    juce::String getSubPresetGroupName() override;
    void verifyEnablementStates() override;

    void messageReceived (const ZRTMessage* message) override;

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;

    /** The chorus node bound by `connectToNode`, null before or when the graph has none. */
    ZRTPellixNode* getNode() const noexcept { return mNode; }

    ZRTPellixDisplay* getTapDisplay() const noexcept { return mTapDisplay.get(); }
    ZRTPellixFilterGraphic* getFilterGraphic() const noexcept { return mFilterGraphic.get(); }
    ZRTEffectMorphingLFODisplay* getLfoScope() const noexcept { return mLfoScope.get(); }
    ZRTButton& getModBypassButton() noexcept { return mModBypassButton; }
    ZRTButton& getSyncButton() noexcept { return mSyncButton; }
    ZRTButton& getChorusModeButton() noexcept { return mChorusModeButton; }
    ZRTButton& getFilterBypassButton() noexcept { return mFilterBypassButton; }
    ZRTDropdown& getVoiceCountDropdown() noexcept { return mVoiceCountDropdown; }
    ZRTDropdown& getFilterModeDropdown() noexcept { return mFilterModeDropdown; }
    ZRTKnobContainer& getRateKnob() noexcept { return mRateKnob; }
    ZRTKnobContainer& getDepthKnob() noexcept { return mDepthKnob; }
    ZRTKnobContainer& getRandomizeKnob() noexcept { return mRandomizeKnob; }
    ZRTKnobContainer& getTimeKnob() noexcept { return mTimeKnob; }
    ZRTKnobContainer& getWidthKnob() noexcept { return mWidthKnob; }
    ZRTKnobContainer& getFeedbackKnob() noexcept { return mFeedbackKnob; }
    ZRTKnobContainer& getHighPassKnob() noexcept { return mHighPassKnob; }
    ZRTKnobContainer& getLowPassKnob() noexcept { return mLowPassKnob; }

    /** The depth knob's tooltip, built from its three pieces. */
    static juce::String makeDepthTooltip();

    const std::vector<ControlRow>& getControlRows() const noexcept { return mControlRows; }

private:
    std::vector<ControlRow> _makeControlRows();
    void _configureControl (const ControlRow& row);
    void _applyButtonLook (ZRTButton& button, ButtonLook look);
    void _applyDropdownLook (ZRTDropdown& dropdown, DropdownLook look);
    void _bindControl (const ControlRow& row);
    void _layOutDisplays();
    void _applyFilterModeToGraphic();
    /** The parameter bound to a node slot, null without a node or binding. */
    ZRTParameter* _getNodeParameter (int slot) const;
    /** Binds a container to the parameter of a node slot; nothing without a node. */
    void _bindKnob (ZRTKnobContainer& knob, int slot);

    ZRTPellixNode* mNode = nullptr;
    std::unique_ptr<ZRTPellixDisplay> mTapDisplay;
    std::unique_ptr<ZRTPellixFilterGraphic> mFilterGraphic;
    std::unique_ptr<ZRTEffectMorphingLFODisplay> mLfoScope;
    ZRTButton mModBypassButton;
    ZRTButton mSyncButton;
    ZRTKnobContainer mRateKnob;
    ZRTKnobContainer mDepthKnob;
    ZRTKnobContainer mRandomizeKnob;
    ZRTDropdown mVoiceCountDropdown;
    ZRTButton mChorusModeButton;
    ZRTKnobContainer mTimeKnob;
    ZRTKnobContainer mWidthKnob;
    ZRTKnobContainer mFeedbackKnob;
    ZRTButton mFilterBypassButton;
    ZRTDropdown mFilterModeDropdown;
    ZRTKnobContainer mHighPassKnob;
    ZRTKnobContainer mLowPassKnob;
    /** Built from the controls above, so declared after them. */
    const std::vector<ControlRow> mControlRows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTPellixView)
};
