// Version texts: the product's own version and the comparison used by updates and presets.
#include <gtest/gtest.h>

#include "core/ZRTVersion.h"
#include "core/ZRTVersionHelpers.h"
#include "support/CoreServicesHarness.h"
#include "support/TestSupportFolder.h"

// Pins the product's version text with its revision exactly, and checks that VERSION equals the
// plug-in build's version macro; both expected texts must change whenever the product version
// does.
TEST (Versions, ProductVersionWithRevision)
{
    EXPECT_EQ (ZRTVersion::getVersionWithRevision(), "1.3.0r14");
    EXPECT_EQ (ZRTVersion::VERSION, juce::String (JucePlugin_VersionString));
}

// Each row asks whether candidate counts as newer than base. The rows show that parts compare as
// numbers, so 1.10.0 beats 1.3.0. Every row with a part count other than three, a letter, a sign,
// a space or an empty text gives false. An empty part reads as 0, and with majorOnly only the
// first part decides.
TEST (Versions, NewVersionGreaterTable)
{
    struct Case
    {
        const char* base;
        const char* candidate;
        bool majorOnly;
        bool greater;
    };

    const Case cases[] = {
        { "1.3.0", "1.3.1", false, true },
        { "1.3.1", "1.3.0", false, false },
        { "1.3.0", "1.3.0", false, false },
        { "1.3.0", "1.10.0", false, true },   // numbers, not text
        { "1.3.0", "01.3.0", false, false },  // leading zeros do not count
        { "1.3.0", "2.0.0", false, true },
        { "2.0.0", "1.9.9", false, false },
        { "1.3.0", "1.9.9", true, false },
        { "1.3.0", "2.0.0", true, true },
        { "1.3.0", "0.9.9", true, false },
        { "1.3.0", "1.3", false, false },
        { "1.3", "1.3.1", false, false },
        { "1.3.0", "1.3.0.1", false, false },
        { "1.3.0", "1.3.a", false, false },
        { "1.3.0", "1.3.-1", false, false },
        { "1.3.0", "1.3. 1", false, false },
        { "1.3.0", "+1.3.1", false, false },
        { "1.3.0", "", false, false },
        { "", "1.3.0", false, false },
        { "1.3.0", "1..4", false, false },    // the empty part is 0 and decides first
        { "1.0.0", "1..4", false, true },
        { "1.3.0", "1.3.", false, false },    // an empty last part is 0
        { "1.3.0", "99999999999999999999.0.0", false, true }, // saturates, still larger
        { "99999999999999999999.0.0", "99999999999999999998.0.0", false, false },
    };

    // The streamed text names the failing row, because the loop alone would report only this line
    // for every row.
    for (const auto& c : cases)
        EXPECT_EQ (ZRTVersionHelpers::_newVersionGreater (c.base, c.candidate, c.majorOnly), c.greater)
            << "base " << c.base << " new " << c.candidate << " majorOnly " << c.majorOnly;
}

// Fresh global settings hold no remembered versions, so each getter falls back to "0.0.0".
// Resetting the ignored version writes "0.0.0" rather than dropping the key, and a version never
// set leaves no key in the file.
TEST (Versions, RememberedVersionsLiveInTheGlobalSettings)
{
    pellix::test::TemporarySupportFolder folder;
    pellix::test::CoreServicesHarness harness ({ false, false });

    EXPECT_EQ (ZRTVersionHelpers::getLastIgnoredVersion (&harness), "0.0.0");
    EXPECT_EQ (ZRTVersionHelpers::getLastKnownVersion (&harness), "0.0.0");
    EXPECT_EQ (ZRTVersionHelpers::getLastForcedVersion (&harness), "0.0.0");

    ZRTVersionHelpers::setLastIgnoredVersion (&harness, "1.4.0");
    ZRTVersionHelpers::setLastForcedVersion (&harness, "2.0.0");
    EXPECT_EQ (ZRTVersionHelpers::getLastIgnoredVersion (&harness), "1.4.0");
    EXPECT_EQ (ZRTVersionHelpers::getLastForcedVersion (&harness), "2.0.0");

    ZRTVersionHelpers::resetLastIgnoredVersion (&harness);
    EXPECT_EQ (ZRTVersionHelpers::getLastIgnoredVersion (&harness), "0.0.0");

    // Reads the settings file back from disk, so these checks see what was written and not only
    // values held in memory.
    const auto file = harness.getGlobalInfoObject().getGlobalSettingsFile().loadFileAsString();
    EXPECT_TRUE (file.contains ("LAST_IGNORED_VERSION=\"0.0.0\""));
    EXPECT_TRUE (file.contains ("LAST_FORCED_VERSION=\"2.0.0\""));
    EXPECT_FALSE (file.contains ("LAST_KNOWN_VERSION"));
}
