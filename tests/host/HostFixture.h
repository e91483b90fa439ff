#pragma once

// The built plug-in, loaded from its bundle through JUCE's hosting classes: what a host sees.

#include "host/HostSignals.h"
#include "host/PluginHostSession.h"

#include <gtest/gtest.h>

namespace pellix::test
{
enum class BundleFormat { vst3, lv2 };

inline juce::File getBundle (BundleFormat format)
{
    return juce::File (format == BundleFormat::vst3 ? PELLIX_VST3_BUNDLE : PELLIX_LV2_BUNDLE);
}

inline std::string formatName (BundleFormat format)
{
    return format == BundleFormat::vst3 ? "VST3" : "LV2";
}

/** Names the cases of a test suite parameterised by the format. */
inline std::string printFormat (const ::testing::TestParamInfo<BundleFormat>& info)
{
    return formatName (info.param);
}

/** One hosting session per test; instances are made on demand. */
class HostedPlugin
{
public:
    explicit HostedPlugin (BundleFormat format) : mFormat (format) {}

    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::String error;
        auto instance = mSession.loadBundle (getBundle (mFormat), sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << formatName (mFormat) << ": " << error;
        return instance;
    }

    bool describe (juce::PluginDescription& description)
    {
        juce::String error;
        const auto found = mSession.findPlugin (getBundle (mFormat), description, error);
        EXPECT_TRUE (found) << error;
        return found;
    }

    BundleFormat getFormat() const noexcept { return mFormat; }
    host::PluginHostSession& getSession() noexcept { return mSession; }

private:
    BundleFormat mFormat;
    host::PluginHostSession mSession;
};

/** A test suite run once per format, with that format's plug-in at hand. */
class HostedPluginTest : public ::testing::TestWithParam<BundleFormat>
{
protected:
    HostedPlugin mPlugin { GetParam() };
};
} // namespace pellix::test
