// Entry point of every test executable: JUCE's message thread for the whole run and a
// temporary support folder, so that no test writes outside it.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/TestSupportFolder.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    pellix::test::TemporarySupportFolder supportFolder;
    return RUN_ALL_TESTS();
}
