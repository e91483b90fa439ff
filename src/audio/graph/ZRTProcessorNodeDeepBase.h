/*
 * Base for the internal graph's processing nodes. A subclass passes its bus layout to the
 * constructor and supplies only the processing, while every other juce::AudioProcessor query gets
 * the fixed answer written here.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The fixed answers every processing node of the internal graph gives as a juce::AudioProcessor:
    no editor, one program, no state of its own, no tail. */
class ZRTProcessorNodeDeepBase : public juce::AudioProcessor
{
public:
    explicit ZRTProcessorNodeDeepBase (const BusesProperties& buses) : juce::AudioProcessor (buses) {}
    ~ZRTProcessorNodeDeepBase() override = default;

    const juce::String getName() const override { return {}; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    /* Nodes report that they both take and produce MIDI, yet isMidiEffect below stays false, so
       they present as audio processors that also carry MIDI. */
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    /* State is empty in both directions: the host receives zero bytes, and any data handed back is
       ignored. */
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    JUCE_DECLARE_NON_COPYABLE (ZRTProcessorNodeDeepBase)
};
