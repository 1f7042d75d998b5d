#pragma once

#include "midifile/MidiTimeline.h"
#include "ProgressBar.h"
#include "WavOutput.h"

#include "instrument/Instrument.h"

#include <optional>

namespace quenvar::render
{
// Plays a MIDI timeline through the instrument block by block, with every
// event at its exact sample inside its block, and writes the output. The
// selected SFZ instrument is built, here and at once, before any sample
// that could play it. The instrument's latency (its limiter's look-ahead) is
// taken out: the first samples it delays by are dropped and as many more
// rendered at the end, so every sound keeps its time and the file its length.
class OfflineRenderer
{
public:
    OfflineRenderer (Instrument& instrumentToDrive, double sampleRate, int blockSize);

    // After the last event, renders `tailSeconds` more when given, otherwise
    // until the output falls silent (at most the instrument's tail length).
    bool render (const MidiTimeline& timeline, std::optional<double> tailSeconds, WavOutput& output, juce::String& error);

    // The samples a channel written to the output so far.
    int64_t getSamplesWritten() const noexcept { return samplesWritten; }

private:
    // The samples and events of one processBlock call.
    struct Block
    {
        int numSamples = 0;
        bool selectsInstrument = false; // holds nothing but program changes
    };

    Block collectEvents (const MidiTimeline& timeline, size_t& nextEvent, int64_t blockStart, int maxSamples);
    bool renderBlock (int numSamples, WavOutput& output, juce::String& error);
    bool renderLatency (WavOutput& output, juce::String& error);
    bool isSilent (int numSamples) const;

    Instrument& instrument;
    const double sampleRate;
    const int blockSize;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    int64_t samplesToDrop = 0;
    int64_t samplesWritten = 0;
};
} // namespace quenvar::render
