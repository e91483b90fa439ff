// The standalone test-sample player: inert outside the standalone wrapper; there it loops the
// sample named in the real global settings, converted to the processing rate.
#include "core/ZRTGlobalInfoDefines.h"
#include "shell/samples/ZRTGlobalFormatManager.h"
#include "shell/PellixAudioProcessor.h"
#include "shell/samples/ZRTProcessorTestAudio.h"
#include "shell/SampleTestFiles.h"
#include "support/CoreServicesHarness.h"
#include "support/ScopedEnvironment.h"
#include "support/SignalHelpers.h"
#include "support/TestSupportFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include "support/InertAudioProcessor.h"

using namespace pellix::test;

namespace
{
/** The wrapper type a processor built in its scope reports, as the format wrappers set it. */
class WrapperTypeScope
{
public:
    // setTypeOfNextNewPlugin sets a static value taken by the next AudioProcessor constructed; the
    // destructor resets it to undefined so processors made later are not tagged too.
    explicit WrapperTypeScope (juce::AudioProcessor::WrapperType type) { juce::AudioProcessor::setTypeOfNextNewPlugin (type); }
    ~WrapperTypeScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};

// Only the members the base leaves open are filled in, with no behaviour; the object exists to
// carry the wrapper type it was built under.
class BareProcessor final : public pellix::test::InertAudioProcessor
{
public:
    const juce::String getName() const override { return "bare"; }
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

/** A ramp: sample i holds (i + 1) / 4096, so every position is recognisable. */
juce::AudioBuffer<float> makeRamp (int length, float rightScale = 1.0f)
{
    // No value is zero, since the first sample is 1/4096; the right channel holds the negated
    // values, scaled by rightScale.
    juce::AudioBuffer<float> ramp (2, length);
    for (int i = 0; i < length; ++i)
    {
        ramp.setSample (0, i, (float) (i + 1) / 4096.0f);
        ramp.setSample (1, i, -rightScale * (float) (i + 1) / 4096.0f);
    }
    return ramp;
}

// Inverse of makeRamp: 3/4096 gives lround(3) - 1 = position 2; lround absorbs small float errors.
int positionOf (float value) { return (int) std::lround (value * 4096.0f) - 1; }

/** Everything one test-audio object needs, in the processor's order. */
class TestAudioRig
{
public:
    explicit TestAudioRig (juce::AudioProcessor::WrapperType type)
    {
        {
            // The inner braces end the scope right after construction, so only this processor gets
            // the wrapper type.
            WrapperTypeScope scope (type);
            mProcessor = std::make_unique<BareProcessor>();
        }
        mHarness.setProcessor (mProcessor.get());
        mHarness.setGlobalFormatManager (&mFormats);

        // Developer features count only in developer mode.
        auto& info = mHarness.getGlobalInfoObject();
        info.setSetting (ZRTGlobalInfoDefines::DEV_FEATURES_MODE, true);
        info.loadFromDisk();
    }

    // Each call builds a new ZRTProcessorTestAudio on the same harness, which reads whatever
    // settings were set before it.
    std::unique_ptr<ZRTProcessorTestAudio> makeTestAudio() { return std::make_unique<ZRTProcessorTestAudio> (&mHarness); }

    // Both setters go through the global settings the test-audio object reads, not through the
    // object itself.
    void setPlay (bool play) { mHarness.getGlobalInfoObject().setDevFeatureValue (ZRTProcessorTestAudio::PLAY_STANDALONE_TEST_SAMPLE_ID, play); }
    void setPath (const juce::String& path) { mHarness.getGlobalInfoObject().setSetting (ZRTProcessorTestAudio::STANDALONE_TEST_SAMPLE_PATH_ID, path); }

    juce::File writeSample (const juce::String& name, const juce::AudioBuffer<float>& audio, double rate)
    {
        const auto file = mFolder.file (name);
        // 32-bit float keeps the ramp values exact, so positionOf recovers every position.
        EXPECT_TRUE (writeWav (file, audio, rate, 32));
        return file;
    }

    SampleFolder& getFolder() { return mFolder; }

private:
    // Members are destroyed in reverse order: the processor first, the support folder last.
    TemporarySupportFolder mSupport;
    SampleFolder mFolder;
    ZRTGlobalFormatManager mFormats;
    CoreServicesHarness mHarness;
    std::unique_ptr<BareProcessor> mProcessor;
};

/** A work block holding a marker value, as if the input were there. */
juce::AudioBuffer<float> makeInputBlock (int length, float marker = 0.25f)
{
    // 0.25 is 1024/4096, ramp position 1023, beyond every ramp these tests write (at most 1000
    // long), so a sample still at 0.25 was not written by the player.
    juce::AudioBuffer<float> block (2, length);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), marker, length);
    return block;
}
} // namespace

TEST (TestAudio, OutsideTheStandaloneWrapperTheBlockPassesUnchanged)
{
    // Every wrapper other than standalone, plus undefined.
    for (const auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_LV2,
                             juce::AudioProcessor::wrapperType_AAX, juce::AudioProcessor::wrapperType_Undefined })
    {
        SCOPED_TRACE ((int) type);
        TestAudioRig rig (type);
        const auto file = rig.writeSample ("ramp.wav", makeRamp (1000), 48000.0);
        rig.setPlay (true);
        rig.setPath (file.getFullPathName());

        auto testAudio = rig.makeTestAudio();
        // Changing the path after construction must not load anything outside standalone either.
        rig.setPath (file.getFullPathName() + "x");
        rig.setPath (file.getFullPathName());
        testAudio->prepareToPlay (48000.0);

        EXPECT_FALSE (testAudio->isStandalone());
        EXPECT_EQ (testAudio->getSample(), nullptr) << "nothing is loaded";
        EXPECT_FALSE (testAudio->isPlaying()) << "nothing is listened to";

        auto block = makeInputBlock (512);
        testAudio->_generateSimpleSample (block);
        // First and last samples of both channels keep the marker.
        EXPECT_EQ (block.getSample (0, 0), 0.25f);
        EXPECT_EQ (block.getSample (1, 511), 0.25f);
    }
}

TEST (TestAudio, LoopsTheSampleAcrossBlocks)
{
    TestAudioRig rig (juce::AudioProcessor::wrapperType_Standalone);
    const auto file = rig.writeSample ("ramp.wav", makeRamp (1000), 48000.0);
    rig.setPlay (true);
    rig.setPath (file.getFullPathName());

    auto testAudio = rig.makeTestAudio();
    // Prepared at the file's own rate, so no conversion alters the ramp values.
    testAudio->prepareToPlay (48000.0);
    ASSERT_TRUE (testAudio->isStandalone());
    ASSERT_TRUE (testAudio->isPlaying());
    ASSERT_NE (testAudio->getSample(), nullptr);
    ASSERT_TRUE (testAudio->getSample()->holdsAudio());

    // Blocks of 512 over 1000 samples: 0-511, then 512-999 and 0-23, then 24-535.
    const int expectedStarts[] = { 0, 512, 24, 536 };
    for (const auto start : expectedStarts)
    {
        SCOPED_TRACE (start);
        auto block = makeInputBlock (512);
        testAudio->_generateSimpleSample (block);

        for (int i = 0; i < 512; ++i)
        {
            // The modulo wraps at the sample length: for start 512, i = 488 reads position 0.
            const auto expected = (start + i) % 1000;
            ASSERT_EQ (positionOf (block.getSample (0, i)), expected) << "sample " << i;
            // makeRamp's right channel is negative, so negating it gives the position only if
            // channel 1 plays the right side and not a copy of the left.
            ASSERT_EQ (positionOf (-block.getSample (1, i)), expected) << "the second channel plays the right side";
        }
    }
}

TEST (TestAudio, ConvertsTheSampleToTheProcessingRate)
{
    TestAudioRig rig (juce::AudioProcessor::wrapperType_Standalone);
    // One second at 44100 Hz, so the converted length equals the target rate.
    const auto file = rig.writeSample ("tone.wav", makeSine (1, 44100, 441.0, 44100.0, 0.5f), 44100.0);
    rig.setPlay (true);
    rig.setPath (file.getFullPathName());

    auto testAudio = rig.makeTestAudio();
    testAudio->prepareToPlay (48000.0);
    ASSERT_NE (testAudio->getSample(), nullptr);
    EXPECT_EQ (testAudio->getSample()->getSampleRate(), 48000.0f);
    // 44100 × 48000 / 44100 = 48000 exactly.
    EXPECT_EQ (testAudio->getSample()->getLength(), 48000);

    // A later rate change converts what is held.
    testAudio->prepareToPlay (96000.0);
    // The 48000 samples already held are converted again, from 48000 Hz to 96000 Hz, which doubles
    // them.
    EXPECT_EQ (testAudio->getSample()->getSampleRate(), 96000.0f);
    EXPECT_EQ (testAudio->getSample()->getLength(), 96000);

    // A mono sample plays on both channels.
    auto block = makeInputBlock (256);
    testAudio->_generateSimpleSample (block);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (block.getSample (0, i), block.getSample (1, i));
    EXPECT_GT (rmsOf (block, 0), 0.1f);
}

TEST (TestAudio, PathChangesReplaceTheSampleOnlyWithSomethingThatExists)
{
    TestAudioRig rig (juce::AudioProcessor::wrapperType_Standalone);
    const auto first = rig.writeSample ("first.wav", makeRamp (1000), 48000.0);
    const auto second = rig.writeSample ("second.wav", makeRamp (300), 48000.0);
    const auto unreadable = rig.getFolder().file ("broken.wav");
    // Text makes a .wav that exists but cannot be decoded.
    ASSERT_TRUE (unreadable.replaceWithText ("this is no audio file"));

    rig.setPlay (true);
    rig.setPath (first.getFullPathName());
    auto testAudio = rig.makeTestAudio();
    testAudio->prepareToPlay (48000.0);
    ASSERT_EQ (testAudio->getSample()->getLength(), 1000);

    struct Step { const char* name; juce::String path; bool replaces; bool holdsAudio; int length; };
    // Folder, missing, empty and relative paths keep the current sample object; an existing file
    // replaces it even when unreadable, leaving a sample with no audio.
    const Step steps[] = {
        { "a folder", rig.getFolder().getRoot().getFullPathName(), false, true, 1000 },
        { "nothing at the path", rig.getFolder().file ("missing.wav").getFullPathName(), false, true, 1000 },
        { "an empty path", "", false, true, 1000 },
        { "a relative path", "second.wav", false, true, 1000 },
        { "another sample", second.getFullPathName(), true, true, 300 },
        { "a file that cannot be read", unreadable.getFullPathName(), true, false, 0 },
        { "the first sample again", first.getFullPathName(), true, true, 1000 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        const auto* before = testAudio->getSample();
        rig.setPath (step.path);

        // Compared by pointer: a different object means the sample was replaced.
        EXPECT_EQ (testAudio->getSample() != before, step.replaces);
        ASSERT_NE (testAudio->getSample(), nullptr);
        EXPECT_EQ (testAudio->getSample()->holdsAudio(), step.holdsAudio);

        if (step.holdsAudio)
        {
            // Length is checked only for samples that hold audio.
            EXPECT_EQ (testAudio->getSample()->getLength(), step.length);
        }

        auto block = makeInputBlock (64);
        testAudio->_generateSimpleSample (block);
        // A sample with audio overwrites position 0 with a ramp value; one without leaves the
        // marker.
        EXPECT_EQ (block.getSample (0, 0) != 0.25f, step.holdsAudio) << "only a sample with audio plays";
    }
}

TEST (TestAudio, SwitchingPlayOffLeavesTheInputAndKeepsThePosition)
{
    TestAudioRig rig (juce::AudioProcessor::wrapperType_Standalone);
    const auto file = rig.writeSample ("ramp.wav", makeRamp (1000), 48000.0);
    rig.setPath (file.getFullPathName());
    rig.setPlay (true);

    auto testAudio = rig.makeTestAudio();
    testAudio->prepareToPlay (48000.0);

    auto block = makeInputBlock (100);
    testAudio->_generateSimpleSample (block);
    EXPECT_EQ (positionOf (block.getSample (0, 99)), 99);

    rig.setPlay (false);
    // Play stops on the setting change itself, without a new prepareToPlay.
    EXPECT_FALSE (testAudio->isPlaying());
    block = makeInputBlock (100);
    testAudio->_generateSimpleSample (block);
    EXPECT_EQ (block.getSample (0, 0), 0.25f) << "the input stays";

    rig.setPlay (true);
    EXPECT_TRUE (testAudio->isPlaying());
    block = makeInputBlock (100);
    testAudio->_generateSimpleSample (block);
    // The paused block did not advance the read position, so playing resumes at 100.
    EXPECT_EQ (positionOf (block.getSample (0, 0)), 100) << "the loop goes on where it stopped";

    // The preparation reads the flag afresh.
    rig.setPlay (false);
    // prepareToPlay reads the play flag again and finds it off.
    testAudio->prepareToPlay (48000.0);
    EXPECT_FALSE (testAudio->isPlaying());
}

TEST (TestAudio, BlockOfOneSampleAndEmptyBlocksAreSafe)
{
    TestAudioRig rig (juce::AudioProcessor::wrapperType_Standalone);
    const auto file = rig.writeSample ("ramp.wav", makeRamp (3), 48000.0);
    rig.setPath (file.getFullPathName());
    rig.setPlay (true);
    auto testAudio = rig.makeTestAudio();
    testAudio->prepareToPlay (48000.0);

    juce::AudioBuffer<float> empty (2, 0);
    // An empty block must not move the read position: the first one-sample block still reads
    // position 0.
    testAudio->_generateSimpleSample (empty);

    // A three-sample ramp wraps after position 2.
    for (int expected : { 0, 1, 2, 0, 1 })
    {
        auto block = makeInputBlock (1);
        testAudio->_generateSimpleSample (block);
        EXPECT_EQ (positionOf (block.getSample (0, 0)), expected);
    }
}

TEST (TestAudioThreads, PreparingWhileThePathChangesTakesTheLocksInOneOrder)
{
    // The host may prepare on a thread of its own while the settings change the sample on the
    // message thread. The processor prepares under its callback lock; a settings change holds
    // the settings' lock while its listener swaps the sample under the callback lock. Both
    // paths must take the two locks in the same order (ThreadSanitizer reports an inversion
    // even when the timing spares us a deadlock). So the real processor prepares here.
    TestAudioRig rig (juce::AudioProcessor::wrapperType_Standalone); // the sample files and a support folder
    // The two files differ in length and rate, so each path change loads a different sample that
    // must be converted.
    const auto first = rig.writeSample ("first.wav", makeRamp (1000), 48000.0).getFullPathName();
    const auto second = rig.writeSample ("second.wav", makeRamp (300), 44100.0).getFullPathName();

    // Both variables are set to empty strings for the scope of the test.
    ScopedEnvironment offline ("PELLIX_API_URL", std::string());
    ScopedEnvironment offlineEvents ("PELLIX_EVENTS_URL", std::string());
    std::unique_ptr<PellixAudioProcessor> processor;

    {
        WrapperTypeScope scope (juce::AudioProcessor::wrapperType_Standalone);
        // The real processor built as standalone, so its test audio is active.
        processor = std::make_unique<PellixAudioProcessor>();
    }

    auto* settings = processor->getGlobalInfo();
    settings->setSetting (ZRTGlobalInfoDefines::DEV_FEATURES_MODE, true);
    settings->setDevFeatureValue (ZRTProcessorTestAudio::PLAY_STANDALONE_TEST_SAMPLE_ID, true);
    settings->setSetting (ZRTProcessorTestAudio::STANDALONE_TEST_SAMPLE_PATH_ID, first);
    // Preparing once with the path already set loads the first sample before the threads start.
    processor->prepareToPlay (48000.0, 512);

    std::atomic<bool> preparing { true };
    // The host thread alternates 44100 and 48000 Hz 40 times, each preparation converting the held
    // sample.
    std::thread host ([&]
    {
        for (int i = 0; i < 40; ++i)
            processor->prepareToPlay (i % 2 == 0 ? 44100.0 : 48000.0, 512);
        preparing = false;
    });

    // The main thread swaps paths while the host thread prepares, capped at 400 changes.
    for (int i = 0; preparing && i < 400; ++i)
        settings->setSetting (ZRTProcessorTestAudio::STANDALONE_TEST_SAMPLE_PATH_ID, i % 2 == 0 ? second : first);

    // Joined before the checks, so no preparation runs while they read the sample.
    host.join();
    auto* testAudio = processor->getTestAudio();
    ASSERT_NE (testAudio->getSample(), nullptr);
    // Whichever path was set last, a sample with audio must be held.
    EXPECT_TRUE (testAudio->getSample()->holdsAudio());
    // Resources are released before the processor is destroyed.
    processor->releaseResources();
    processor.reset();
}
