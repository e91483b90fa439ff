// The button: its colour rule, how looks are built, what a click writes and fades, what the
// binding shows, and where each kind of press goes.
#include "ui/BindingTestRig.h"

#include "parameters/ZRTParameters.h"
#include "support/GuiTestSupport.h"
#include "support/MessagePump.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTBSBrakka_MBWidgetTab.h"
#include "ui/foundation/styles/ZRTBSOrvane_ContentPopupRow.h"
#include "ui/foundation/styles/ZRTBSOrvane_CurveCursorModeButton.h"
#include "ui/foundation/styles/ZRTBSOrvane_DistortionTabLeft.h"
#include "ui/foundation/styles/ZRTBSOrvane_DistortionTabRight.h"
#include "ui/foundation/styles/ZRTBSOrvane_InstrumentPowerButton.h"
#include "ui/foundation/styles/ZRTBSOrvane_InstrumentTabButton.h"
#include "ui/foundation/styles/ZRTBSOrvane_LeftBarNavButton.h"
#include "ui/foundation/styles/ZRTBSOrvane_MBWidgetTab.h"
#include "ui/foundation/styles/ZRTBSOrvane_OnlineOfflineButton.h"
#include "ui/foundation/styles/ZRTBSOrvane_TagChoicePresetPopup.h"
#include "ui/foundation/styles/ZRTBSOrvane_TextAndSVGCentered.h"
#include "ui/foundation/styles/ZRTBS_ActionableIssuePanelButton.h"
#include "ui/foundation/styles/ZRTBS_CheckBox.h"
#include "ui/foundation/styles/ZRTBS_EngineTabs.h"
#include "ui/foundation/styles/ZRTBS_FlatDualSVG.h"
#include "ui/foundation/styles/ZRTBS_FlatSVG.h"
#include "ui/foundation/styles/ZRTBS_FlatSVGAlt.h"
#include "ui/foundation/styles/ZRTBS_FlatSVGBackplate.h"
#include "ui/foundation/styles/ZRTBS_FlatSVGFill.h"
#include "ui/foundation/styles/ZRTBS_FlatSVGPrimaryColor.h"
#include "ui/foundation/styles/ZRTBS_FlatSVGText.h"
#include "ui/foundation/styles/ZRTBS_FlatStroke.h"
#include "ui/foundation/styles/ZRTBS_KeshCollabPrimary.h"
#include "ui/foundation/styles/ZRTBS_KeshCollabTab.h"
#include "ui/foundation/styles/ZRTBS_KeshCollabText.h"
#include "ui/foundation/styles/ZRTBS_MiniRadioWithText.h"
#include "ui/foundation/styles/ZRTBS_NeumorphicSVG.h"
#include "ui/foundation/styles/ZRTBS_NeumorphicSVGAlt1.h"
#include "ui/foundation/styles/ZRTBS_NeumorphicText.h"
#include "ui/foundation/styles/ZRTBS_NeumorphicTextAlt1.h"
#include "ui/foundation/styles/ZRTBS_NeumorphicTextAlt2.h"
#include "ui/foundation/styles/ZRTBS_NeumorphicTextRed.h"
#include "ui/foundation/styles/ZRTBS_NeumorphicV2.h"
#include "ui/foundation/styles/ZRTBS_PackBrowserRow.h"
#include "ui/foundation/styles/ZRTBS_PresetBrowserRow.h"
#include "ui/foundation/styles/ZRTBS_PresetBrowserTag.h"
#include "ui/foundation/styles/ZRTBS_TextOne.h"
#include "ui/foundation/styles/ZRTBS_TextOneLabelled.h"
#include "ui/foundation/styles/ZRTBS_TextTwo.h"
#include "ui/foundation/styles/ZRTBS_VerticalPill.h"
#include "ui/foundation/styles/ZRTButtonStyleFactory.h"

#include <BinaryData.h>

namespace pellix::test
{
namespace
{
// Tests for ZRTButton cover how it picks colours, builds and replaces its looks, lays out a
// fixed-size look, dims when disabled, and turns its icon. They also cover what a press writes to
// a parameter or a session-tree property, how fades wrap that write, how binding updates show
// without firing clicks, where right, command and double presses go, and deletion during a press.
// The BoundButton fixture builds a BindingTestRig, a ZRTButton that uses the rig's services, and a
// ClickLog that counts listener calls and onClick calls separately. Bound tests share the session
// tree's flagProperty, which is reset wherever a case needs a known start.
const juce::Identifier flagProperty ("ButtonTestFlag");

/** What a button told its listeners and callbacks. */
struct ClickLog final : juce::Button::Listener
{
    // Listener calls are counted apart from onClick, so a test can see a press that told listeners
    // while its onClick was held back: the double-click test expects 2 listener calls against 1
    // onClick.
    void buttonClicked (juce::Button*) override { ++listenerClicks; }

    // Any onClick the button already had is replaced. The listener must be removed before this log
    // is destroyed, as the fixture's destructor and the parameter test both do.
    void watch (ZRTButton& button)
    {
        button.addListener (this);
        button.onClick = [this] { ++onClickCalls; };
    }

    int listenerClicks = 0;
    int onClickCalls = 0;
};

/** A button bound to the session tree's test flag, with its clicks counted. */
struct BoundButton : ::testing::Test
{
    // The 100 by 30 visible area contains the point (10, 10) where every fixture press lands.
    BoundButton()
    {
        button.setBounds (0, 0, 100, 30);
        button.setVisible (true);
        log.watch (button);
    }

    // Members are destroyed in reverse order, so log goes before button. Removing it here first
    // keeps the button from holding a dangling listener while it is torn down.
    ~BoundButton() override { button.removeListener (&log); }

    // The flag lives on the SESSION_NODE_ID node, the same tree that rig.sessionTree() reads and
    // writes.
    void bindToFlag() { button.setNodePropertyID (SESSION_NODE_ID, flagProperty); }
    // A single left click is the default. The given modifiers and click count go into both the
    // down event and the up event.
    void press (juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), int clicks = 1)
    {
        juce::Component& target = button;
        target.mouseDown (MouseEvents::make (button, { 10.0f, 10.0f }, mods, clicks));
        target.mouseUp (MouseEvents::make (button, { 10.0f, 10.0f }, mods, clicks));
    }

    // rig must be declared before button, because button takes &rig.services and members are built
    // in declaration order.
    BindingTestRig rig;
    ZRTButton button { &rig.services };
    ClickLog log;
};
} // namespace

// A button with no services is enough here, since nothing is bound and only the colour choice is
// checked.
TEST (ButtonColours, PickTheColourOfTheStateAPressOrHoverLeadsTo)
{
    ZRTButton button (nullptr);
    // Each colour differs from the others, so a wrong pick can never compare equal to the expected
    // one.
    const ZRTButtonColors colours { juce::Colour (0xff000001), juce::Colour (0xff000002), juce::Colour (0xff000003),
                                    juce::Colour (0xff000004) };
    const auto off = colours.off, offHover = colours.offHover, on = colours.on, onHover = colours.onHover;

    struct Row
    {
        bool down, highlighted, clickingToggles, toggleOn;
        juce::Colour expected;
    };

    // When the button is down or highlighted, the colour is the hover colour of the state a press
    // would lead to. For example, down with clicking toggling and the toggle on leads to off, so
    // offHover. Highlighted without toggling shows on whatever the toggle, and with nothing active
    // the toggle state alone picks on or off.
    const std::vector<Row> rows {
        { true, false, true, true, offHover },   { true, true, false, false, onHover },
        { true, true, true, false, onHover },    { false, true, true, true, onHover },
        { false, true, true, false, offHover },  { false, true, false, true, on },
        { false, true, false, false, on },       { false, false, true, true, on },
        { false, false, false, false, off },     { false, false, true, false, off },
    };

    for (const auto& row : rows)
    {
        button.setClickingTogglesState (row.clickingToggles);
        button.setToggleState (row.toggleOn, juce::dontSendNotification);
        // getColour takes the highlight and down flags as arguments; the toggle state and the
        // clicking-toggles flag come from the button set just above.
        EXPECT_EQ (colours.getColour (&button, row.highlighted, row.down), row.expected)
            << "down " << row.down << ", highlighted " << row.highlighted << ", toggles " << row.clickingToggles
            << ", on " << row.toggleOn;
    }
}

// A new button starts with the NeumorphicText look already built. It toggles on click, fires on
// mouse down, refuses keyboard focus and is buffered to a cached image.
TEST (ButtonStyles, ANewButtonHasTheFirstLookAndTheSameValueBuildsNothing)
{
    ZRTButton button (nullptr);
    EXPECT_EQ (button.buttonStyle, ZRTButtonStyle::NeumorphicText);
    auto* first = dynamic_cast<ZRTBS_NeumorphicText*> (button.styleObject.get());
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (button.getClickingTogglesState());
    EXPECT_TRUE (button.getTriggeredOnMouseDown());
    EXPECT_FALSE (button.getWantsKeyboardFocus());
    EXPECT_NE (button.getCachedComponentImage(), nullptr) << "buffered to an image";

    // Asking for the style it already has keeps the existing look object instead of building a new
    // one.
    button.setButtonStyle (ZRTButtonStyle::NeumorphicText);
    EXPECT_EQ (button.styleObject.get(), first);

    // An unknown value is stored but keeps the look; asking for 0 afterwards builds anew.
    button.setButtonStyle (static_cast<ZRTButtonStyle> (numButtonStyles));
    // Out-of-range values, here numButtonStyles and -1 below, change the stored enum but leave the
    // old look object in place.
    EXPECT_EQ (static_cast<int> (button.buttonStyle), numButtonStyles);
    EXPECT_EQ (button.styleObject.get(), first);
    button.setButtonStyle (static_cast<ZRTButtonStyle> (-1));
    EXPECT_EQ (button.styleObject.get(), first);

    button.setButtonStyle (ZRTButtonStyle::NeumorphicText);
    EXPECT_NE (button.styleObject.get(), first);
    EXPECT_NE (dynamic_cast<ZRTBS_NeumorphicText*> (button.styleObject.get()), nullptr);
}

// Every value from 0 up to numButtonStyles - 1 must build an object of its own class, checked by
// dynamic_cast.
TEST (ButtonStyles, EveryValueBuildsALookOfItsOwnClass)
{
    using Check = std::function<bool (ZRTButtonStyleBase*)>;
    // The null pointer carries only a type. The returned check tests whether a look is that class
    // or derives from it.
    const auto is = [] (auto* typeTag) -> Check
    {
        using Style = std::remove_pointer_t<decltype (typeTag)>;
        return [] (ZRTButtonStyleBase* s) { return dynamic_cast<Style*> (s) != nullptr; };
    };

    const std::map<int, Check> looks {
        { 0, is ((ZRTBS_NeumorphicText*) nullptr) },        { 5, is ((ZRTBS_FlatSVG*) nullptr) },
        { 6, is ((ZRTBS_FlatSVGAlt*) nullptr) },            { 13, is ((ZRTBS_NeumorphicSVG*) nullptr) },
        { 15, is ((ZRTBS_TextOne*) nullptr) },              { 19, is ((ZRTBS_ActionableIssuePanelButton*) nullptr) },
        { 1, is ((ZRTBS_NeumorphicTextRed*) nullptr) },
        { 2, is ((ZRTBS_NeumorphicTextAlt1*) nullptr) },
        { 3, is ((ZRTBS_NeumorphicTextAlt2*) nullptr) },
        { 4, is ((ZRTBS_NeumorphicV2*) nullptr) },
        { 7, is ((ZRTBS_FlatSVGFill*) nullptr) },
        { 8, is ((ZRTBS_FlatSVGBackplate*) nullptr) },
        { 9, is ((ZRTBS_FlatSVGPrimaryColor*) nullptr) },
        { 10, is ((ZRTBS_FlatDualSVG*) nullptr) },
        { 11, is ((ZRTBS_FlatSVGText*) nullptr) },
        { 12, is ((ZRTBS_FlatStroke*) nullptr) },
        { 14, is ((ZRTBS_NeumorphicSVGAlt1*) nullptr) },
        { 16, is ((ZRTBS_TextOneLabelled*) nullptr) },
        { 17, is ((ZRTBS_TextTwo*) nullptr) },
        { 18, is ((ZRTBS_MiniRadioWithText*) nullptr) },
        { 20, is ((ZRTBS_CheckBox*) nullptr) },
        { 21, is ((ZRTBS_PresetBrowserTag*) nullptr) },     { 22, is ((ZRTBS_PresetBrowserRow*) nullptr) },
        { 23, is ((ZRTBS_PackBrowserRow*) nullptr) },       { 24, is ((ZRTBS_EngineTabs*) nullptr) },
        { 25, is ((ZRTBS_VerticalPill*) nullptr) },         { 38, is ((ZRTBS_KeshCollabTab*) nullptr) },
        { 39, is ((ZRTBS_KeshCollabText*) nullptr) },       { 40, is ((ZRTBS_KeshCollabPrimary*) nullptr) },
        { 26, is ((ZRTBSBrakka_MBWidgetTab*) nullptr) },
        { 27, is ((ZRTBSOrvane_InstrumentTabButton*) nullptr) },
        { 28, is ((ZRTBSOrvane_LeftBarNavButton*) nullptr) },
        { 29, is ((ZRTBSOrvane_InstrumentPowerButton*) nullptr) },
        { 30, is ((ZRTBSOrvane_CurveCursorModeButton*) nullptr) },
        { 31, is ((ZRTBSOrvane_MBWidgetTab*) nullptr) },
        { 32, is ((ZRTBSOrvane_DistortionTabLeft*) nullptr) },
        { 33, is ((ZRTBSOrvane_DistortionTabRight*) nullptr) },
        { 34, is ((ZRTBSOrvane_TextAndSVGCentered*) nullptr) },
        { 35, is ((ZRTBSOrvane_OnlineOfflineButton*) nullptr) },
        { 36, is ((ZRTBSOrvane_ContentPopupRow*) nullptr) },
        { 37, is ((ZRTBSOrvane_TagChoicePresetPopup*) nullptr) },
    };

    // Matching the count to numButtonStyles means the loop finds an entry for every value;
    // looks.at would throw for a missing one.
    ASSERT_EQ ((int) looks.size(), numButtonStyles);

    for (int value = 0; value < numButtonStyles; ++value)
    {
        ZRTButton button (nullptr);
        // Switching to another look first makes the target differ from the stored value, so value
        // 0, the default, is really rebuilt. Value 6 then keeps the FlatSVGAlt object, which still
        // passes its check.
        button.setButtonStyle (ZRTButtonStyle::FlatSVGAlt); // something to replace
        button.setButtonStyle (static_cast<ZRTButtonStyle> (value));

        ASSERT_NE (button.styleObject, nullptr) << value;
        // Each look holds a pointer back to the button that owns it.
        EXPECT_EQ (button.styleObject->owner, &button) << value;
        EXPECT_TRUE (looks.at (value) (button.styleObject.get())) << value;
    }

    // The labelled and two-line text looks are text looks: callers reach their text members.
    for (auto style : { ZRTButtonStyle::TextOneLabelled, ZRTButtonStyle::TextTwo })
    {
        ZRTButton button (nullptr);
        button.setButtonStyle (style);
        // Both of these looks derive from ZRTBS_TextOne, so code that casts to it reaches their
        // text members.
        EXPECT_NE (dynamic_cast<ZRTBS_TextOne*> (button.styleObject.get()), nullptr);
    }

    ZRTButton owner (nullptr);
    // The factory returns nullptr outside the valid range, which is consistent with setButtonStyle
    // keeping the old look for such values.
    EXPECT_EQ (ZRTButtonStyleFactory::create (static_cast<ZRTButtonStyle> (numButtonStyles), owner), nullptr);
    EXPECT_EQ (ZRTButtonStyleFactory::create (static_cast<ZRTButtonStyle> (-1), owner), nullptr);
}

// This look turns clicking-toggles off, where a new button has it on.
TEST (ButtonStyles, TheIssuePanelLookStopsClicksFromToggling)
{
    ZRTButton button (nullptr);
    button.setButtonStyle (ZRTButtonStyle::ActionableIssuePanelButton);
    EXPECT_FALSE (button.getClickingTogglesState());
}

// A look whose hasFixedSize returns true sizes the button to getButtonSize, keeping the old
// centre. 100 by 40 at the origin has its centre at (50, 20), so 24 by 24 lands at (38, 8). The
// look's own x and y of 5 are ignored.
TEST (ButtonStyles, AFixedSizeLookCentresTheButtonOnItsFormerCentre)
{
    struct FixedSizeLook final : ZRTButtonStyleBase
    {
        using ZRTButtonStyleBase::ZRTButtonStyleBase;
        void paint (juce::Graphics&, bool, bool) override {}
        // Counting layouts shows that the button's resized reaches the look.
        void resized() override { ++layouts; }
        bool hasFixedSize() override { return true; }
        juce::Rectangle<int> getButtonSize() override { return { 5, 5, 24, 24 }; }
        int layouts = 0;
    };

    ZRTButton button (nullptr);
    button.setBounds (0, 0, 100, 40);
    auto look = std::make_unique<FixedSizeLook> (&button);
    auto* fixed = look.get();
    // Assigning styleObject directly skips setButtonStyle and does not lay out, so resized is
    // called by hand next.
    button.styleObject = std::move (look);

    button.resized();
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (38, 8, 24, 24));
    EXPECT_GE (fixed->layouts, 1);

    // setBounds lays out again by itself. Centre 10 + 31 / 2 = 25, so the 24 by 24 button starts
    // at 25 - 12 = 13.
    button.setBounds (10, 10, 31, 31); // odd: the centre is the integer half, 25
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (13, 13, 24, 24));
}

// measureIconWidth gives 0 both for an empty ZRTSvg and for data that does not parse into a
// drawable. A real icon measures between 10 and 24.
TEST (ButtonStyles, AnIconIsMeasuredOnlyWhenItHasADrawable)
{
    ZRTSvg empty;
    EXPECT_EQ (ZRTButtonStyleBase::measureIconWidth (empty), 0.0f);

    ZRTSvg broken;
    const juce::String notSvg ("<html/>");
    broken.setData (notSvg.toRawUTF8(), notSvg.getNumBytesAsUTF8());
    EXPECT_EQ (ZRTButtonStyleBase::measureIconWidth (broken), 0.0f);

    ZRTSvg power;
    power.setData (BinaryData::FX_Power_Button_svg, (size_t) BinaryData::FX_Power_Button_svgSize);
    const auto width = ZRTButtonStyleBase::measureIconWidth (power);
    EXPECT_GT (width, 10.0f);
    EXPECT_LE (width, 24.0f);
}

// The alpha drops to 0.75 when the button or its parent is disabled and comes back to 1 when
// enabled again.
TEST (ButtonDimming, ADisabledButtonOrOneInADisabledParentDrawsAtThreeQuarters)
{
    juce::Component parent;
    ZRTButton button (nullptr);
    parent.addAndMakeVisible (button);

    parent.setEnabled (false);
    EXPECT_NEAR (button.getAlpha(), 0.75f, 0.005f);
    parent.setEnabled (true);
    EXPECT_FLOAT_EQ (button.getAlpha(), 1.0f);

    button.setEnabled (false);
    EXPECT_NEAR (button.getAlpha(), 0.75f, 0.005f);
    // The button is re-enabled so that the last case tests the parent alone.
    button.setEnabled (true);

    // Joining a parent that is already disabled dims as well.
    parent.removeChildComponent (&button);
    parent.setEnabled (false);
    parent.addAndMakeVisible (button);
    EXPECT_NEAR (button.getAlpha(), 0.75f, 0.005f);
}

// The look's icon rotation follows iconRotationOff while the toggle is off and the on angle while
// it is on. Changing the on angle while on updates the icon at once.
TEST (ButtonIcon, TheFirstIconTurnsWithTheToggleState)
{
    ZRTButton button (nullptr);
    button.setButtonStyle (ZRTButtonStyle::FlatSVG);
    button.iconRotationOff = 0.25f;
    button.setIconRotationOn (1.0f);
    EXPECT_FLOAT_EQ (button.styleObject->icon.rotation, 0.25f);

    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (button.styleObject->icon.rotation, 1.0f);
    button.setIconRotationOn (2.0f);
    EXPECT_FLOAT_EQ (button.styleObject->icon.rotation, 2.0f);
}

// With invertState on, the parameter's mapped value 0 shows as on. Clicking turns the toggle off
// and writes 1 inside a single begin and end gesture. With invertState off, the toggle goes on and
// the same 1 is written again.
TEST_F (BoundButton, AClickOnAParameterIsOneGestureInOrderAndInvertStateFlipsBothWays)
{
    struct GestureLog final : juce::AudioProcessorParameter::Listener
    {
        explicit GestureLog (ZRTParameter& p) : parameter (p) { parameter.addListener (this); }
        ~GestureLog() override { parameter.removeListener (this); }
        void parameterValueChanged (int, float value) override
        {
            // The value is set before it is sent.
            events.add ("send " + juce::String (value) + " holding " + juce::String (parameter.getValue()));
        }
        void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }

        ZRTParameter& parameter;
        juce::StringArray events;
    };

    // The value is set before connecting, so the toggle state read at connection comes from it.
    auto& dryWet = rig.parameter (ZRTParameters::DryWet);
    dryWet.setValue (0.0f);
    button.invertState = true;
    button.connectToParameter (ZRTParameters::DryWet);

    EXPECT_EQ (button.getButtonText(), dryWet.getParamInfo().name);
    EXPECT_TRUE (button.getToggleState()) << "mapped 0, inverted: on";

    GestureLog gestures (dryWet);
    press();

    EXPECT_EQ (gestures.events.joinIntoString (" | "), "begin | send 1 holding 1 | end");
    EXPECT_FALSE (button.getToggleState());
    EXPECT_FLOAT_EQ (dryWet.getValue(), 1.0f);
    EXPECT_EQ (log.onClickCalls, 1);

    // The parameter's own notification agrees with what the click showed.
    pumpMessagesFor (50);
    // After the pump the toggle is still off: the later notification does not reverse the state
    // the click showed.
    EXPECT_FALSE (button.getToggleState());

    button.invertState = false;
    gestures.events.clear();
    press();
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (gestures.events.joinIntoString (" | "), "begin | send 1 holding 1 | end");
}

// A press on a bound property stores a real boolean, not a number. Two presses flip it to true,
// then false, and each press calls both onClick and the listener once.
TEST_F (BoundButton, AClickOnAPropertyWritesABoolean)
{
    bindToFlag();
    EXPECT_FALSE (button.getToggleState());

    press();
    const auto written = rig.sessionTree().getProperty (flagProperty);
    EXPECT_TRUE (written.isBool());
    EXPECT_TRUE (static_cast<bool> (written));

    press();
    EXPECT_FALSE (static_cast<bool> (rig.sessionTree().getProperty (flagProperty)));
    EXPECT_EQ (log.onClickCalls, 2);
    EXPECT_EQ (log.listenerClicks, 2);
}

// Each case counts fade-out waits and fade-ins. Without fade flags there are none. Any single
// fade, or both flags together, gives exactly one wait and one fade-in. onClickDuringFade runs
// only with fadeOnClick, after the wait, after the write and before the fade-in.
TEST_F (BoundButton, FadesWrapTheWriteOnceAndTheCallbackRunsWhileFadedOut)
{
    struct Case
    {
        bool fadeOnClick, fadeOnChange, bound;
        int waits, fadeIns;
    };

    // With both flags the write happens inside the click's one fade.
    const std::vector<Case> cases {
        { false, false, true, 0, 0 }, { false, true, true, 1, 1 }, { true, false, true, 1, 1 },
        { true, true, true, 1, 1 },   { true, false, false, 1, 1 },
    };

    for (const auto& c : cases)
    {
        // A fresh button per case keeps fade settings and callbacks from carrying over between
        // cases.
        ZRTButton fading (&rig.services);
        fading.setBounds (0, 0, 40, 20);
        fading.setVisible (true);
        if (c.bound)
            fading.setNodePropertyID (SESSION_NODE_ID, flagProperty);
        // The rig's tree outlives each case, so the flag and the toggle are reset to a known off
        // state.
        rig.sessionTree().setProperty (flagProperty, false, nullptr);
        fading.setToggleState (false, juce::dontSendNotification);
        fading.fadeOnClick = c.fadeOnClick;
        fading.fadeOnChange = c.fadeOnChange;

        // The rig's counters grow across cases, so only the change since this point is compared.
        const auto waitsBefore = rig.services.getWaitForFadeoutCount();
        const auto fadeInsBefore = rig.services.getFadeInCount();
        int callbackRuns = 0;
        fading.onClickDuringFade = [&]
        {
            ++callbackRuns;
            EXPECT_EQ (rig.services.getWaitForFadeoutCount() - waitsBefore, 1);
            EXPECT_EQ (rig.services.getFadeInCount() - fadeInsBefore, 0) << "faded in before the callback";
            if (c.bound)
            {
                EXPECT_TRUE (static_cast<bool> (rig.sessionTree().getProperty (flagProperty))) << "not written yet";
            }
        };

        // mouseDown alone is enough, because the button fires on mouse down.
        fading.mouseDown (MouseEvents::leftDown (fading, { 5.0f, 5.0f }));

        SCOPED_TRACE (juce::String ("fadeOnClick ") + (c.fadeOnClick ? "on" : "off") + ", fadeOnChange "
                      + (c.fadeOnChange ? "on" : "off") + (c.bound ? ", bound" : ", unbound"));
        EXPECT_TRUE (fading.getToggleState());
        EXPECT_EQ (rig.services.getWaitForFadeoutCount() - waitsBefore, c.waits);
        EXPECT_EQ (rig.services.getFadeInCount() - fadeInsBefore, c.fadeIns);
        EXPECT_EQ (callbackRuns, c.fadeOnClick ? 1 : 0);
        if (c.bound)
        {
            EXPECT_TRUE (static_cast<bool> (rig.sessionTree().getProperty (flagProperty)));
        }
    }
}

// Writes from the binding update the toggle and call onUpdatedFromBinding, but never onClick or
// listeners.
TEST_F (BoundButton, UpdatesFromTheBindingAreQuietAndOnlyOneIsOn)
{
    int bindingUpdates = 0;
    button.onUpdatedFromBinding = [&] { ++bindingUpdates; };
    bindToFlag();
    // The count is reset so that only the writes below are counted.
    bindingUpdates = 0;

    struct Row
    {
        juce::var value;
        bool shownOn;
    };

    // The values 1, true and "1" show on, while 2, 0 and false show off, so a non-zero value is
    // not enough to read as on.
    for (const auto& row : { Row { 1, true }, Row { 2, false }, Row { true, true }, Row { 0, false },
                             Row { "1", true }, Row { false, false } })
    {
        rig.sessionTree().setProperty (flagProperty, row.value, nullptr);
        EXPECT_EQ (button.getToggleState(), row.shownOn) << row.value.toString();
    }

    // invertState takes effect at the next update: writing 1 now shows off.
    button.invertState = true;
    rig.sessionTree().setProperty (flagProperty, 1, nullptr);
    EXPECT_FALSE (button.getToggleState());
    rig.sessionTree().removeProperty (flagProperty, nullptr);
    EXPECT_TRUE (button.getToggleState()) << "missing reads as 0, inverted: on";

    // Eight updates: the six table rows, the inverted write and the removal.
    EXPECT_EQ (bindingUpdates, 8);
    EXPECT_EQ (log.listenerClicks, 0);
    EXPECT_EQ (log.onClickCalls, 0);

    // Parameter notifications are just as quiet.
    ZRTButton parameterButton (&rig.services);
    ClickLog parameterLog;
    parameterLog.watch (parameterButton);
    parameterButton.connectToParameter (ZRTParameters::DryWet);
    rig.parameter (ZRTParameters::DryWet).setValue (1.0f);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return parameterButton.getToggleState(); }));
    rig.parameter (ZRTParameters::DryWet).setValue (0.0f);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! parameterButton.getToggleState(); }));
    EXPECT_EQ (parameterLog.onClickCalls, 0);
    // parameterLog was declared after parameterButton and is destroyed first, so it must be
    // removed here.
    parameterButton.removeListener (&parameterLog);
}

// A right click goes to onRightClick when one is set, and a command click goes to onCommandClick
// when one is set. In both cases the button does not toggle. Without the matching callback the
// press toggles like a plain click, and a plain left click toggles even when both callbacks exist.
TEST_F (BoundButton, EachKindOfPressGoesWhereItShould)
{
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const auto commandLeft = left.withFlags (juce::ModifierKeys::commandModifier);

    struct Case
    {
        const char* name;
        juce::ModifierKeys mods;
        bool withRightCallback, withCommandCallback;
        bool toggles;
        int rightCalls, commandCalls;
    };

    const std::vector<Case> cases {
        { "right without callback", right, false, false, true, 0, 0 },
        { "right with callback", right, true, false, false, 1, 0 },
        { "command without callback", commandLeft, false, false, true, 0, 0 },
        { "command with callback", commandLeft, false, true, false, 0, 1 },
        // On this system the command key is the control key: the command click is not a
        // popup-menu click, even with a right-click callback set.
        { "command with both callbacks", commandLeft, true, true, false, 0, 1 },
        { "left with both callbacks", left, true, true, true, 0, 0 },
    };

    for (const auto& c : cases)
    {
        button.setToggleState (false, juce::dontSendNotification);
        int rightCalls = 0, commandCalls = 0;
        // Each case assigns both callbacks, and nullptr clears the previous case's, so no callback
        // leaks into the next case.
        button.onRightClick = c.withRightCallback ? std::function<void()> ([&] { ++rightCalls; }) : nullptr;
        button.onCommandClick = c.withCommandCallback ? std::function<void()> ([&] { ++commandCalls; }) : nullptr;

        press (c.mods);

        EXPECT_EQ (button.getToggleState(), c.toggles) << c.name;
        EXPECT_EQ (rightCalls, c.rightCalls) << c.name;
        EXPECT_EQ (commandCalls, c.commandCalls) << c.name;
    }
}

// After a single click and a double-click, the toggle has flipped twice back to off, with two
// writes and two listener calls. With suppression on, onClick runs for the first press only.
TEST_F (BoundButton, ADoubleClickTogglesAndWritesTwiceButCallsOnClickOnce)
{
    bindToFlag();
    PropertyChangeCounter writes (rig.sessionTree());
    int doubleClicks = 0;
    button.onDoubleClick = [&] { ++doubleClicks; };
    button.doubleClickSuppressesOnClick = true;

    MouseEvents::click (button, { 10.0f, 10.0f });
    MouseEvents::doubleClick (button, { 10.0f, 10.0f });

    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (writes.count, 2);
    EXPECT_EQ (log.onClickCalls, 1);
    EXPECT_EQ (log.listenerClicks, 2);
    EXPECT_EQ (doubleClicks, 1);

    // onClick is back for the next single press.
    MouseEvents::click (button, { 10.0f, 10.0f });
    // Suppression covers only the double-click itself: the next single press calls onClick again.
    EXPECT_EQ (log.onClickCalls, 2);

    // Without suppression the second press calls it too.
    button.doubleClickSuppressesOnClick = false;
    MouseEvents::doubleClick (button, { 10.0f, 10.0f });
    EXPECT_EQ (log.onClickCalls, 3);
    EXPECT_EQ (doubleClicks, 2);
}

// A listener that deletes the button during a double press must not leave the button's stored
// onClick alive or touched afterwards.
TEST (ButtonLifetime, AButtonDeletedByItsOwnSecondPressIsNotTouchedAgain)
{
    struct Deleter final : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { button.reset(); }
        std::unique_ptr<ZRTButton> button;
    };

    Deleter deleter;
    deleter.button = std::make_unique<ZRTButton> (nullptr);
    // This reference dangles once the press deletes the button, so it is used only up to that
    // press.
    auto& button = *deleter.button;
    button.setBounds (0, 0, 40, 20);
    button.setVisible (true);
    button.doubleClickSuppressesOnClick = true;

    // The onClick lambda holds one reference to token, so its use count shows whether any copy of
    // onClick survives.
    auto token = std::make_shared<int> (0);
    button.onClick = [token] {};
    button.addListener (&deleter);

    // A down event with click count 2 and suppression on takes the double-click path. The listener
    // deletes the button inside it, so no mouse-up follows.
    button.mouseDown (MouseEvents::make (button, { 5.0f, 5.0f },
                                         juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));

    EXPECT_EQ (deleter.button, nullptr);
    EXPECT_EQ (token.use_count(), 1) << "the set-aside onClick went with the press, not into a deleted button";
}
} // namespace pellix::test
