// The parameter and property labels: texts by display type, lock and binding; typed values that
// land through the parameter's text conversion in one gesture; Escape, focus loss and
// automation while typing.
#include "ui/controls/KnobContainerTestRig.h"
#include "ui/controls/KnobTestParameters.h"

#include "parameters/ZRTSessionInfo.h"
#include "support/MessagePump.h"
#include "ui/controls/ZRTKnobContainer.h"
#include "ui/controls/ZRTParameterLabel.h"
#include "ui/controls/ZRTPropertyLabel.h"

#include <gtest/gtest.h>

namespace pellix::test
{
namespace
{
using Display = ZRTParameterLabel::DisplayValueType;

class ParameterLabel : public ::testing::Test
{
protected:
    ParameterLabel()
    {
        // With JUCE's Label::setEditable, a single click opens the editor and a double click does
        // not; the third argument, false, means losing focus keeps the typed text instead of
        // discarding it, which the focus-loss test relies on.
        label.setEditable (true, false, false);
        label.setBounds (0, 0, 80, 16);
    }

    // Closes any editor still open and discards its text, so a test that ends mid-edit commits no
    // value while the fixture is torn down.
    ~ParameterLabel() override { label.hideEditor (true); }

    // Writes the lock into the session info first and only then sends the lock message, so the
    // label's refresh reads the new state; the same index picks both the string ID and the rig
    // parameter.
    void lock (int index, bool locked)
    {
        rig.processor->getSessionInfo()->setParameterLocked (ZRTParameters::StringID[index], locked);
        rig.parameter (index).sendLockStateChangedMessage();
    }

    /** Opens the editor and types `text` into it. */
    juce::TextEditor& type (const juce::String& text)
    {
        // showEditor creates the editor that getCurrentTextEditor returns; the pointer is used
        // without a check, so this needs an editable label.
        label.showEditor();
        auto* editor = label.getCurrentTextEditor();
        // Setting the text with false sends no change message, so nothing is committed until a
        // test presses Return or Escape or moves the focus away.
        editor->setText (text, false);
        return *editor;
    }

    // Declared before the label, so it is built first and destroyed last; the label keeps a
    // pointer to rig.services.
    KnobContainerRig rig;
    ZRTParameterLabel label { &rig.services };
};
} // namespace

TEST_F (ParameterLabel, ShowsNameValueOrModulatedValueWithBracketsWhileLocked)
{
    constexpr int depth = ZRTParameters::ModDepth;
    // Connects modulator 2 to ModDepth with amount 0.25; from the value 0.5 this gives 0.75, whose
    // text the modulation cases expect.
    rig.connect (depth, 2, 0.25f);
    auto& parameter = rig.parameter (depth); // 0.5
    const auto value = parameter.getText (0.5f, 1);
    const auto modulated = parameter.getText (0.75f, 1);

    struct Case
    {
        bool bound, locked;
        Display type;
        int modulator;
        juce::String expected;
    };

    // Each case binds or unbinds the label, sets the lock and calls update. A lock adds brackets
    // only to the name and value displays. An unbound label shows an empty text whatever its type
    // or lock.
    const Case cases[] {
        { true, false, Display::name, -1, "Mod Depth" },
        { true, false, Display::value, -1, value },
        { true, false, Display::modulationAmount, 2, modulated },
        { true, false, Display::modulationAmount, -1, "Mod Depth" }, // a refresh passes no modulator
        { true, true, Display::name, -1, "[Mod Depth]" },
        { true, true, Display::value, -1, "[" + value + "]" },
        { true, true, Display::modulationAmount, 2, modulated }, // no brackets
        { false, false, Display::name, -1, "" },
        { false, false, Display::value, -1, "" },
        { false, true, Display::modulationAmount, 2, "" },
    };

    for (const auto& c : cases)
    {
        // Tags a failure with the binding, the lock and the display type.
        SCOPED_TRACE (juce::String (c.bound ? "bound" : "unbound") + (c.locked ? " locked " : " ") + juce::String (c.type));
        if (c.bound)
            label.connectToParameter (depth);
        else
            label.disconnectFromParameter();
        lock (depth, c.locked);

        label.update (c.type, c.modulator, 1.0f);
        EXPECT_EQ (label.getText(), c.expected);
        // The display type is kept even when the text comes out empty.
        EXPECT_EQ (label.getDisplayType(), c.type);
    }
}

TEST_F (ParameterLabel, AModulatedValueIsClampedAndADepthModulationShowsItsRange)
{
    constexpr int depth = ZRTParameters::ModDepth;
    auto& parameter = rig.parameter (depth);
    label.connectToParameter (depth);

    // With the value at 0.5, an amount of 0.8 would reach 1.3, so the label shows the text for the
    // clamped 1.0.
    rig.connect (depth, 1, 0.8f);
    label.update (Display::modulationAmount, 1, 1.0f);
    EXPECT_EQ (label.getText(), parameter.getText (1.0f, 1));

    // The extra flags and the -0.2 change the connection, and the label then shows the text for
    // 0.3 instead of the clamped top.
    rig.connect (depth, 1, 0.8f, false, false, true, -0.2f);
    label.update (Display::modulationAmount, 1, 1.0f);
    EXPECT_EQ (label.getText(), parameter.getText (0.3f, 1));
}

TEST_F (ParameterLabel, ANameOverrideReplacesTheNameAndAnUnboundLabelShowsIt)
{
    // With no parameter bound, the override is shown even though the value display is asked for.
    label.setNameOverride ("Wet");
    label.update (Display::value, -1, 1.0f);
    EXPECT_EQ (label.getText(), "Wet");

    label.connectToParameter (ZRTParameters::DryWet);
    label.update (Display::name, -1, 1.0f);
    // The lock arrives after update, so the refresh has to reuse the name display type to produce
    // the bracketed text.
    lock (ZRTParameters::DryWet, true);
    EXPECT_EQ (label.getText(), "[Wet]"); // the lock refresh keeps the display type
}

TEST_F (ParameterLabel, ATypedValueLandsThroughTheMappingInOneGesture)
{
    auto& parameter = rig.parameter (ZRTParameters::HPFreq);
    label.connectToParameter (ZRTParameters::HPFreq);
    // Created after binding, so it records only the host calls that the commit makes.
    HostEventRecorder recorder (parameter);

    auto& editor = type ("1000 Hz");
    // The editor that opens over the label centres its text.
    EXPECT_EQ (editor.getJustificationType().getFlags(), juce::Justification::centred);
    label.textEditorReturnKeyPressed (editor);

    // Compares against the parameter's own text conversion rather than a fixed normalised number,
    // then checks that the mapped value is within 1 Hz of 1000.
    EXPECT_FLOAT_EQ (parameter.getValue(), parameter.getValueForText ("1000 Hz"));
    EXPECT_NEAR (parameter.getMappedValue(), 1000.0f, 1.0f);
    // One begin and one gesture holding values: the whole change reaches the host as a single
    // gesture.
    EXPECT_EQ (recorder.count ("begin"), 1);
    EXPECT_EQ (recorder.gesturesWithValues(), 1);
    EXPECT_TRUE (recorder.valuesAreInsideGestures());
    EXPECT_FALSE (label.isBeingEdited());
    EXPECT_EQ (label.getText(), "Highpass"); // the mouse is not over the label
}

// Every parameter of the table: text without a number changes nothing and tells the host
// nothing, while a text with a number beside it still lands as before.
TEST_F (ParameterLabel, TextWithoutANumberChangesNothingInAnyParameter)
{
    using namespace ZRTParameters;

    struct Row
    {
        int index;
        juce::String withNumber;
        float mapped;
    };

    // One row per parameter, each with a text that holds a number and the mapped value that text
    // should give.
    const Row rows[] = {
        { InputGain, "-6.5 dB", -6.5f },  { OutputGain, "-inf", -60.0f }, { DryWet, "1e1", 0.1f },
        { TimeNorm, "+75%", 0.75f },      { ModDepth, "150", 1.0f },      { ModRate, "2 Hz", 2.0f },
        { ModRandomize, "-20", 0.0f },    { Width, "33.3 %", 0.333f },    { Feedback, "50", 0.495f },
        { HPFreq, "1k", 1000.0f },        { LPFreq, "2.5 kHz", 2500.0f },
    };
    // Stops the build when a parameter is added without a row.
    static_assert (std::size (rows) == NumParameters);

    // Empty, blank, signs alone, punctuation and a bare unit: none of these holds a digit.
    const juce::String noNumber[] = { "abc", "", " ", "--", "?", "dB" };

    for (const auto& row : rows)
    {
        auto& parameter = rig.parameter (row.index);
        label.connectToParameter (row.index);
        // Moves the parameter off its current value before any recorder exists, so this host call
        // is not counted.
        parameter.setValueNotifyingHost (0.37f);
        const auto before = parameter.getValue();

        for (const auto& text : noNumber)
        {
            SCOPED_TRACE (parameter.getName (100) + " <- \"" + text + "\"");
            // A fresh recorder for each text, so events from one text cannot be blamed on another.
            HostEventRecorder recorder (parameter);
            label.textEditorReturnKeyPressed (type (text));

            EXPECT_EQ (parameter.getValue(), before);
            EXPECT_TRUE (recorder.events.empty());
            EXPECT_FALSE (label.isBeingEdited());
            // After a refused text the editor is closed and the label shows the parameter's name
            // again.
            EXPECT_EQ (label.getText(), parameter.getParamInfo().name);
        }

        SCOPED_TRACE (parameter.getName (100) + " <- \"" + row.withNumber + "\"");
        HostEventRecorder recorder (parameter);
        label.textEditorReturnKeyPressed (type (row.withNumber));
        // The tolerance grows with the size of the value, 1e-3 times (1 + |mapped|); for 2500 Hz
        // that allows about 2.5.
        EXPECT_NEAR (parameter.getMappedValue(), row.mapped, 1.0e-3f * (1.0f + std::abs (row.mapped)));
        EXPECT_EQ (recorder.gesturesWithValues(), 1);
        EXPECT_TRUE (recorder.valuesAreInsideGestures());
    }
}

TEST_F (ParameterLabel, FocusLossCommitsLikeReturnAndEscapeChangesNothing)
{
    auto& parameter = rig.parameter (ZRTParameters::HPFreq);
    label.connectToParameter (ZRTParameters::HPFreq);
    const auto before = parameter.getValue();

    {
        HostEventRecorder recorder (parameter);
        auto& editor = type ("2000");
        // Escape closes the editor through the message loop, so the test pumps messages until the
        // editing ends and fails if it never does.
        editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! label.isBeingEdited(); }));
        EXPECT_FLOAT_EQ (parameter.getValue(), before);
        EXPECT_TRUE (recorder.events.empty());
        EXPECT_FALSE (label.isBeingEdited());
    }

    auto& editor = type ("500 Hz");
    // The fixture told the label not to discard text on focus loss, so losing focus commits the
    // typed 500 Hz just as Return would.
    editor.focusLost (juce::Component::focusChangedByMouseClick); // another control was clicked
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! label.isBeingEdited(); }));
    EXPECT_NEAR (parameter.getMappedValue(), 500.0f, 1.0f);
    EXPECT_FALSE (label.isBeingEdited());
}

TEST_F (ParameterLabel, AutomationWhileTypingClosesTheEditorWithoutApplyingTheText)
{
    auto& parameter = rig.parameter (ZRTParameters::HPFreq);
    label.connectToParameter (ZRTParameters::HPFreq);

    type ("2000 Hz");
    // A host-side change that arrives while the editor holds 2000 Hz closes the editor; the
    // parameter keeps the automated 0.3 and the typed text is dropped.
    parameter.setValueNotifyingHost (0.3f);
    EXPECT_FALSE (label.isBeingEdited());
    EXPECT_FLOAT_EQ (parameter.getValue(), 0.3f);
}

TEST_F (ParameterLabel, InAContainerAnOpenEditorGivesWayToTheNameOnAutomation)
{
    // A container built on the same rig services; its label is opened and filled by hand.
    ZRTKnobContainer container (&rig.services);
    container.connectToParameter (ZRTParameters::HPFreq);
    auto& containerLabel = container.getParameterLabel();
    containerLabel.showEditor();
    ASSERT_TRUE (containerLabel.isBeingEdited());
    containerLabel.getCurrentTextEditor()->setText ("2000 Hz", false);

    rig.parameter (ZRTParameters::HPFreq).setValueNotifyingHost (0.7f);
    EXPECT_FALSE (containerLabel.isBeingEdited());
    // Once the editor is closed, the container's label goes back to the parameter name.
    EXPECT_EQ (containerLabel.getText(), "Highpass");
    EXPECT_FLOAT_EQ (rig.parameter (ZRTParameters::HPFreq).getValue(), 0.7f);
}

//==============================================================================
TEST (PropertyLabel, ShowsAndWritesItsPropertyInItsLetterCase)
{
    // No fixture here: each test builds its own rig and puts the property into the session tree
    // before the label reads it.
    KnobContainerRig rig;
    const juce::Identifier property ("LabelTestText");
    rig.sessionTree().setProperty (property, "Warm Chorus", nullptr);

    ZRTPropertyLabel label (&rig.services);
    label.setEditable (true, false, false);
    // The case is set before binding, so the very first text the label reads already shows in
    // upper case.
    label.setTextCase (ZRTTextCase::Upper);
    label.setNodePropertyID (SESSION_NODE_ID, property);
    EXPECT_EQ (label.getText(), "WARM CHORUS");

    // Changing the tree updates the label without any call on the label.
    rig.sessionTree().setProperty (property, "wide", nullptr);
    EXPECT_EQ (label.getText(), "WIDE");

    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText ("slow and deep", false);
    label.textEditorReturnKeyPressed (*editor);
    // The lower-case typing is written to the tree in upper case, not only displayed that way.
    EXPECT_EQ (rig.sessionTree().getProperty (property).toString(), "SLOW AND DEEP");
    EXPECT_EQ (label.getText(), "SLOW AND DEEP");
    EXPECT_FALSE (label.isBeingEdited());

    label.showEditor();
    label.getCurrentTextEditor()->setText ("other", false);
    label.getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // Escape closes the editor through the message loop; the tree keeps the last committed text.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! label.isBeingEdited(); }));
    EXPECT_EQ (rig.sessionTree().getProperty (property).toString(), "SLOW AND DEEP");
}

// A number typed over with words would be stored as a text that reads as 0; a text property
// takes words as before.
TEST (PropertyLabel, ANumberKeepsItsValueWhenTheTextHoldsNoNumber)
{
    KnobContainerRig rig;
    const juce::Identifier property ("LabelTestNumber");
    // A double in the tree, which the label shows as 0.5.
    rig.sessionTree().setProperty (property, 0.5, nullptr);

    ZRTPropertyLabel label (&rig.services);
    label.setEditable (true, false, false);
    label.setNodePropertyID (SESSION_NODE_ID, property);
    ASSERT_EQ (label.getText(), "0.5");

    const juce::String noNumber[] = { "abc", "", " ", "--", "?", "dB" };

    for (const auto& text : noNumber)
    {
        SCOPED_TRACE ("\"" + text + "\"");
        label.showEditor();
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (text, false);
        label.textEditorReturnKeyPressed (*editor);

        const auto stored = rig.sessionTree().getProperty (property);
        // The stored value stays a double and is not replaced by a text.
        EXPECT_TRUE (stored.isDouble());
        EXPECT_EQ (static_cast<double> (stored), 0.5);
        EXPECT_EQ (label.getText(), "0.5");
        EXPECT_FALSE (label.isBeingEdited());
    }

    label.showEditor();
    // A text that holds a number is accepted even with words after it.
    label.getCurrentTextEditor()->setText ("0.75 or so", false);
    label.textEditorReturnKeyPressed (*label.getCurrentTextEditor());
    EXPECT_EQ (rig.sessionTree().getProperty (property).toString(), "0.75 or so"); // written as typed, as before
    EXPECT_FALSE (label.isBeingEdited());
}
} // namespace pellix::test
