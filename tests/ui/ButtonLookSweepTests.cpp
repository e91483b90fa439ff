// Every look of the enumeration is built and painted in every state, at degenerate sizes and at
// its normal size, with no icon, with real icons and with icon data that does not parse. Run
// under the sanitizers, this is what shows a look reading outside its icon, text or size.
#include "support/GuiTestSupport.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/ZRTButtonStyle.h"

#include <BinaryData.h>

namespace pellix::test
{
namespace
{
enum class Icons
{
    none,
    real,
    unreadable
};

const char* nameOf (Icons icons)
{
    switch (icons)
    {
        case Icons::none:       return "no icon";
        case Icons::real:       return "icons";
        case Icons::unreadable: return "unreadable icons";
    }
    return "?";
}

struct PaintState
{
    const char* name;
    bool toggledOn;
    juce::Button::ButtonState buttonState;
    bool enabled;
};

const std::vector<PaintState>& paintStates()
{
    static const std::vector<PaintState> states {
        { "normal", false, juce::Button::buttonNormal, true },
        { "hover", false, juce::Button::buttonOver, true },
        { "down", false, juce::Button::buttonDown, true },
        { "toggled on", true, juce::Button::buttonNormal, true },
        { "toggled on, hover", true, juce::Button::buttonOver, true },
        { "disabled", false, juce::Button::buttonNormal, false },
        { "disabled on", true, juce::Button::buttonNormal, false },
    };
    return states;
}

const juce::String& unreadableIcon()
{
    static const juce::String text ("<svg this is not");
    return text;
}

void setIcons (ZRTButtonStyleBase& style, Icons icons)
{
    switch (icons)
    {
        case Icons::none:
            style.icon.setData (nullptr, 0);
            style.secondIcon.setData (nullptr, 0);
            break;
        case Icons::real:
            style.icon.setData (BinaryData::FX_Power_Button_svg, (size_t) BinaryData::FX_Power_Button_svgSize);
            style.secondIcon.setData (BinaryData::Arrow_Down_svg, (size_t) BinaryData::Arrow_Down_svgSize);
            break;
        case Icons::unreadable:
            style.icon.setData (unreadableIcon().toRawUTF8(), unreadableIcon().getNumBytesAsUTF8());
            style.secondIcon.setData (unreadableIcon().toRawUTF8(), unreadableIcon().getNumBytesAsUTF8());
            break;
    }
}

/** A look's size in use: the one it asks for, else a typical text button. */
juce::Point<int> normalSizeOf (ZRTButtonStyleBase& style)
{
    const auto asked = style.getButtonSize();
    return asked.isEmpty() ? juce::Point<int> (120, 32) : juce::Point<int> (asked.getWidth(), asked.getHeight());
}

/** Paints the button in every state, through the component and straight through the style with
    all four flag pairs; returns whether anything was drawn. */
bool paintInEveryState (juce::Component& parent, ZRTButton& button)
{
    auto drewSomething = false;

    for (const auto& state : paintStates())
    {
        SCOPED_TRACE (state.name);
        parent.setEnabled (state.enabled);
        button.setToggleState (state.toggledOn, juce::dontSendNotification);
        button.setState (state.buttonState);

        const auto image = renderComponent (parent);
        drewSomething = drewSomething || ! isFullyTransparent (image);

        // Straight through the style, at the button's size even when it is empty.
        for (auto highlighted : { false, true })
            for (auto down : { false, true })
                renderDrawing (juce::jmax (button.getWidth(), 1), juce::jmax (button.getHeight(), 1),
                               [&] (juce::Graphics& g) { button.styleObject->paint (g, highlighted, down); });
    }

    parent.setEnabled (true);
    button.setState (juce::Button::buttonNormal);
    return drewSomething;
}
} // namespace

TEST (ButtonLookSweep, EveryLookBuildsAndPaintsInEveryStateAtEverySize)
{
    for (int value = 0; value < numButtonStyles; ++value)
    {
        for (auto icons : { Icons::none, Icons::real, Icons::unreadable })
        {
            SCOPED_TRACE ("look " + std::to_string (value) + ", " + nameOf (icons));

            juce::Component parent;
            parent.setBounds (0, 0, 200, 100);
            ZRTButton button (nullptr);
            parent.addAndMakeVisible (button);
            button.setButtonStyle (static_cast<ZRTButtonStyle> (value));
            ASSERT_NE (button.styleObject, nullptr);

            auto& style = *button.styleObject;
            setIcons (style, icons);
            button.setButtonText ("Chorus");
            style.setLabel ("Mode", ZRTInterfaceDefines::Colors::TEAL_300);

            const auto normal = normalSizeOf (style);

            for (const auto size : { juce::Point<int> (0, 30), juce::Point<int> (30, 0), juce::Point<int> (1, 1),
                                     juce::Point<int> (4, 4), normal })
            {
                SCOPED_TRACE (std::to_string (size.x) + " x " + std::to_string (size.y));
                button.setBounds (10, 10, size.x, size.y);
                const auto drew = paintInEveryState (parent, button);

                // With its text and icons, every look shows something at its normal size.
                if (size == normal && icons == Icons::real)
                {
                    EXPECT_TRUE (drew);
                }
            }

            // An empty text, and the look built again over a laid-out button.
            button.setButtonText ({});
            paintInEveryState (parent, button);
            button.setButtonStyle (ZRTButtonStyle::NeumorphicText);
            button.setButtonStyle (static_cast<ZRTButtonStyle> (value));
            paintInEveryState (parent, button);
        }
    }
}
} // namespace pellix::test
