#pragma once

#include "measure/SoundMeasure.h"
#include "processor/QuenvarAudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/Sf2Writer.h"
#include "support/SyntheticBank.h"

namespace quenvar::test
{
// Drives a processor the way the standalone wrapper does: prepared at
// 48 kHz, fed 512-sample blocks with the MIDI of each block. The output
// limiter starts off; the processor is told it renders offline (faster
// than real time), which only makes streamed notes wait for the disk.
class RenderRig
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    explicit RenderRig (int numChannels = 2, Interpolation interpolation = Interpolation::linear);

    void setParameter (const char* id, float value);

    // Renders one block with these events (message, sample position).
    juce::AudioBuffer<float> block (std::initializer_list<std::pair<juce::MidiMessage, int>> events = {});

    // Renders numBlocks blocks, the events going into the first one.
    juce::AudioBuffer<float> blocks (int numBlocks, std::initializer_list<std::pair<juce::MidiMessage, int>> events = {});

    QuenvarAudioProcessor processor;
    int numChannels;
};

// Counts the change messages the processor delivers.
struct ChangeCounter : juce::ChangeListener
{
    explicit ChangeCounter (juce::ChangeBroadcaster& source);
    ~ChangeCounter() override;

    // Delivers what is pending and returns how many callbacks arrived since
    // the last call. A MIDI program change is announced from the message
    // thread a little later: give it some time.
    int delivered (int waitMilliseconds = 0);

    // Whether a change arrives within `limitMilliseconds`: returns as soon as
    // one does, so a slow, busy machine only makes the wait longer.
    bool arrivesWithin (int limitMilliseconds);

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }

    juce::ChangeBroadcaster& broadcaster;
    int calls = 0;
};

// Loads a bank file into the processor the way the editor does; a failure
// fails the test.
void loadBankFile (QuenvarAudioProcessor& processor, const juce::File& file);

// Waits (up to five seconds) until the processor's SFZ bank, if it has
// one, has built the regions of instrument `index`: the loader builds them
// off the audio thread.
void waitForSfzInstrument (QuenvarAudioProcessor& processor, int index = 0);

// A stereo processor without reverb playing `sequence` (time stamps in
// seconds) through `bank` block by block, as a host would: `length` samples.
juce::AudioBuffer<float> renderSequence (const juce::File& bank,
                                         const juce::MidiMessageSequence& sequence,
                                         int length,
                                         Interpolation interpolation = Interpolation::linear);

// Writes a SoundFont into the render tests' own folder (removed when the
// program ends) and returns the file.
juce::File writeBank (const Sf2Writer& sf2, const juce::String& name);

// One instrument zone looping its whole sample, with no attack, decay or
// hold, the given release (seconds) and keytrack (cents per key).
Sf2Writer::Zone loopedZone (int sample, float release, int keytrack);

// A SoundFont whose instruments each hold one looped sine of their own pitch
// (441 Hz times the instrument's position plus one) over the whole keyboard,
// with no attack and the shortest release.
juce::File sineInstruments (const std::vector<PresetEntry>& entries);

// A SoundFont with one instrument: a constant looped table at half of full
// scale, no attack: the output is the envelope times 0.5 times the gains.
juce::File constantInstrument (float release = 0.015f);
} // namespace quenvar::test
