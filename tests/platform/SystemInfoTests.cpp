// The machine identifier that the log banner and the usage events both carry: one digest, read in
// one place, that never shows the raw identifier.
#include <gtest/gtest.h>

#include "platform/ZRTSystemInfo.h"
#include "services/ZRTAuthenticationManager.h"

#include <regex>

TEST (SystemInfo, MachineIdentifierIsOneStableDigestForTheLogAndTheEvents)
{
    const auto id = ZRTSystemInfo::getMachineID();

    EXPECT_TRUE (std::regex_match (id.toStdString(), std::regex ("[0-9a-f]{64}"))) << id;
    EXPECT_EQ (ZRTSystemInfo::getMachineID(), id);
    EXPECT_EQ (ZRTAuthenticationManager::getMachineID(), id);

    // The digest ignores dashes and surrounding white space, and hides the raw text.
    const juce::String raw ("0123456789abcdef0123456789abcdef");
    EXPECT_EQ (ZRTSystemInfo::hashMachineIdentifier (" 01234567-89ab-cdef-0123-456789abcdef\n"), ZRTSystemInfo::hashMachineIdentifier (raw));
    EXPECT_NE (ZRTSystemInfo::hashMachineIdentifier (raw), ZRTSystemInfo::hashMachineIdentifier ({}));
    EXPECT_FALSE (ZRTSystemInfo::hashMachineIdentifier (raw).contains (raw));
}
