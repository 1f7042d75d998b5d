#pragma once

#include "MidiTimeline.h"
#include "ProgressBar.h"
#include "WavOutput.h"

#include "processor/QuenvarAudioProcessor.h"

#include <optional>

namespace quenvar::render
{
// Plays a MIDI timeline through the processor block by block, with every
// event at its exact sample inside its block, and writes the output.
class OfflineRenderer
{
public:
    OfflineRenderer (QuenvarAudioProcessor& processorToDrive, double sampleRate, int blockSize);

    // After the last event, renders `tailSeconds` more when given, otherwise
    // until the output falls silent (at most the processor's tail length).
    bool render (const MidiTimeline& timeline, std::optional<double> tailSeconds, WavOutput& output, juce::String& error);

    // Waits until the selected instrument of an SFZ bank has been built by
    // the processor's loader thread. False when it is not built in time.
    bool waitForSelectedInstrument (int timeoutMs) const;

private:
    // The samples and events of one processBlock call.
    struct Block
    {
        int numSamples = 0;
        bool selectsInstrument = false; // holds nothing but program changes
    };

    Block collectEvents (const MidiTimeline& timeline, size_t& nextEvent, int64_t blockStart, int maxSamples);
    bool renderBlock (int numSamples, WavOutput& output, juce::String& error);

    QuenvarAudioProcessor& processor;
    const double sampleRate;
    const int blockSize;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};
} // namespace quenvar::render
