// Processing settings: block-size table, clamping of stored values, pending-change flags and
// the service addresses read from the environment.
#include "shell/ZRTProcessorSettings.h"
#include "shell/ZRTServiceAddresses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include "support/ScopedEnvironment.h"

namespace
{
// One row of the block-size table: the stored table index, the sample rate it is asked for, and
// the frame count the processor should use.
struct BlockSizeCase
{
    int index;
    double rate;
    int expected;
};

// Each BlockSizeCase runs as its own test, so a failing row names its index and rate.
class InternalBlockSize : public ::testing::TestWithParam<BlockSizeCase> {};

TEST_P (InternalBlockSize, FollowsTableAndRate)
{
    const auto& c = GetParam();
    // getInternalBlockSize is static, so no settings object or tree is needed.
    EXPECT_EQ (ZRTProcessorSettings::getInternalBlockSize (c.index, c.rate), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Table, InternalBlockSize,
                          ::testing::Values (BlockSizeCase { 0, 44100.0, 8 }, BlockSizeCase { 1, 44100.0, 16 },
                                             BlockSizeCase { 2, 44100.0, 32 }, BlockSizeCase { 3, 44100.0, 64 },
                                             BlockSizeCase { 4, 44100.0, 128 }, BlockSizeCase { 5, 44100.0, 256 },
                                             BlockSizeCase { 6, 44100.0, 256 }, BlockSizeCase { -1, 44100.0, 256 },
                                             BlockSizeCase { 5, 96000.0, 557 }, BlockSizeCase { 5, 88200.0, 512 },
                                             BlockSizeCase { 5, 22050.0, 256 }, BlockSizeCase { 0, 192000.0, 34 },
                                             BlockSizeCase { 5, 768000.0, 4458 }));

TEST (ProcessorSettings, FreshTreeHoldsDefaults)
{
    // The settings are built with nullptr; every test here needs nothing more to create them.
    ZRTProcessorSettings settings (nullptr);
    const auto& tree = settings.getSettingsTree();

    // The tree type and property names are the ones a saved tree must use, as applySettingsTree is
    // fed trees with the same names below.
    EXPECT_EQ (tree.getType().toString(), "Global_Properties");
    EXPECT_EQ (static_cast<int> (tree["OversamplingFactor"]), 0);
    EXPECT_EQ (static_cast<int> (tree["InternalBlockSize"]), 5);
    EXPECT_EQ (settings.getOversamplingStages(), 0);
    EXPECT_EQ (settings.getInternalBlockSizeIndex(), 5);
    EXPECT_FALSE (settings.hasPendingChange());
    // -1 is the expected starting value of the tempo scalar.
    EXPECT_EQ (settings.getLastTempoScalar(), -1.0f);
}

// Something stored in the tree's oversampling property, and the stage count the getter must return
// for it, named for the test output.
struct StoredValueCase
{
    const char* name;
    juce::var stored;
    int expectedStages;
};

class StoredOversampling : public ::testing::TestWithParam<StoredValueCase> {};

// Whatever a writer puts into the tree, the audio side only ever sees 0..2.
TEST_P (StoredOversampling, IsClampedForTheAudioSide)
{
    ZRTProcessorSettings settings (nullptr);
    // The test writes the tree directly, bypassing setOversamplingStages, so the getter must clamp
    // by itself.
    settings.getSettingsTree().setProperty (ZRTProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY, GetParam().stored, nullptr);
    EXPECT_EQ (settings.getOversamplingStages(), GetParam().expectedStages) << GetParam().name;
}

// Out-of-range numbers clamp into 0..2: 3 and 1e12 give 2, and -1 gives 0. Values that cannot be
// read as a finite number give 0, and infinity gives 0 rather than 2. A numeric string such as "2"
// is read as its number.
INSTANTIATE_TEST_SUITE_P (Values, StoredOversampling,
                          ::testing::Values (StoredValueCase { "one", 1, 1 }, StoredValueCase { "two", 2, 2 },
                                             StoredValueCase { "three", 3, 2 }, StoredValueCase { "minus", -1, 0 },
                                             StoredValueCase { "huge", 1.0e12, 2 },
                                             StoredValueCase { "nan", std::numeric_limits<double>::quiet_NaN(), 0 },
                                             StoredValueCase { "inf", std::numeric_limits<double>::infinity(), 0 },
                                             StoredValueCase { "text", "abc", 0 }, StoredValueCase { "textTwo", "2", 2 }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (ProcessorSettings, PendingFlagsRiseOnlyOnRealChangesAndAreTakenOnce)
{
    ZRTProcessorSettings settings (nullptr);
    int callbacks = 0;
    // The callback counts how often a setter raises a pending change; the test expects 2.
    settings.setPendingChangeCallback ([&] { ++callbacks; });

    // Setting the value the tree already holds raises no flag and fires no callback.
    settings.setOversamplingStages (0); // unchanged
    EXPECT_FALSE (settings.hasPendingChange());

    settings.setOversamplingStages (3); // clamped to 2
    EXPECT_EQ (static_cast<int> (settings.getSettingsTree()["OversamplingFactor"]), 2);
    // Each take returns the flag once and clears it, so the second call is false.
    EXPECT_TRUE (settings.takePendingOversamplingChange());
    EXPECT_FALSE (settings.takePendingOversamplingChange());

    // The clamp happens before the comparison, so 7 matches the stored 2 and nothing is raised.
    settings.setOversamplingStages (7); // clamps to 2 again: no change
    EXPECT_FALSE (settings.hasPendingChange());

    settings.setInternalBlockSizeIndex (2);
    EXPECT_TRUE (settings.takePendingBlockSizeChange());
    // A block-size change raises only its own flag; the oversampling flag stays clear.
    EXPECT_FALSE (settings.takePendingOversamplingChange());
    EXPECT_EQ (settings.getInternalBlockSizeIndex(), 2);
    EXPECT_EQ (callbacks, 2);
}

TEST (ProcessorSettings, SavedTreeAppliesClampedAndKeepsValuesItLacksOrCannotRead)
{
    ZRTProcessorSettings settings (nullptr);

    juce::ValueTree saved ("Global_Properties");
    saved.setProperty ("OversamplingFactor", 3, nullptr);
    // The saved tree has no InternalBlockSize, so the index keeps its current 5.
    settings.applySettingsTree (saved);
    EXPECT_EQ (settings.getOversamplingStages(), 2);
    EXPECT_EQ (settings.getInternalBlockSizeIndex(), 5);

    juce::ValueTree corrupt ("Global_Properties");
    corrupt.setProperty ("OversamplingFactor", std::numeric_limits<double>::quiet_NaN(), nullptr);
    corrupt.setProperty ("InternalBlockSize", "many", nullptr);
    // This clears the flag raised by the first apply, so the check at the end sees only what the
    // corrupt tree caused.
    settings.takePendingOversamplingChange();
    // NaN and "many" are not readable, so both values stay as they were and no flag is raised.
    // This differs from StoredOversampling, where NaN in the live tree reads as 0.
    settings.applySettingsTree (corrupt);
    EXPECT_EQ (settings.getOversamplingStages(), 2);
    EXPECT_EQ (settings.getInternalBlockSizeIndex(), 5);
    EXPECT_FALSE (settings.hasPendingChange());
}

TEST (ProcessorSettings, UnknownHostIsNamedAfterTheExecutable)
{
    ZRTProcessorSettings settings (nullptr);
    const auto host = settings.getHostTypeString();
    // With no recognised host, the string is "Unknown - " followed by the name of the running
    // executable, which is the test binary here.
    EXPECT_TRUE (host.startsWith ("Unknown - ")) << host;
    EXPECT_TRUE (host.contains ("pellix_tests_shell")) << host;
}

//==============================================================================

struct AddressCase
{
    const char* name;
    // nullopt leaves the variable unset, and an empty string sets it to empty.
    std::optional<std::string> environment;
    // The address both URLs should hold when the variable is set; it is ignored when unset.
    const char* expected;
};

class ServiceAddresses : public ::testing::TestWithParam<AddressCase> {};

TEST_P (ServiceAddresses, ComeFromTheEnvironmentOrTheBuildDefault)
{
    const auto& c = GetParam();
    // Both variables get the same value for the duration of the test.
    pellix::test::ScopedEnvironment api ("PELLIX_API_URL", c.environment);
    pellix::test::ScopedEnvironment events ("PELLIX_EVENTS_URL", c.environment);

    const auto fromEnvironment = ZRTServiceAddresses::fromEnvironment();
    // When the variable is unset, the expected address is the build default.
    const auto expected = c.environment ? juce::String (c.expected) : ZRTServiceAddresses::buildDefaults().mApiBaseUrl;
    EXPECT_EQ (fromEnvironment.mApiBaseUrl, expected);
    EXPECT_EQ (fromEnvironment.mEventsBaseUrl, c.environment ? juce::String (c.expected)
                                                             : ZRTServiceAddresses::buildDefaults().mEventsBaseUrl);
    // The API is offline exactly when its address is empty, whether it comes from an empty
    // variable or from an empty build default.
    EXPECT_EQ (fromEnvironment.isApiOffline(), expected.isEmpty());

    // A settings object keeps what the environment held when it was made.
    ZRTProcessorSettings settings (nullptr);
    ::setenv ("PELLIX_API_URL", "http://127.0.0.1:9/changed-later", 1);
    // The settings read the environment when they are constructed, so the later setenv does not
    // change the address they hold.
    EXPECT_EQ (settings.getServiceAddresses().mApiBaseUrl, expected);
}

// The trailingSlashes case shows that surrounding spaces are trimmed and every trailing slash is
// dropped.
INSTANTIATE_TEST_SUITE_P (Cases, ServiceAddresses,
                          ::testing::Values (AddressCase { "unset", std::nullopt, "" },
                                             AddressCase { "emptyMeansOffline", std::string(), "" },
                                             AddressCase { "plain", std::string ("http://127.0.0.1:8080"), "http://127.0.0.1:8080" },
                                             AddressCase { "trailingSlashes", std::string ("  http://127.0.0.1:8080/api// "),
                                                           "http://127.0.0.1:8080/api" }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
