#pragma once

#include "processor/QuenvarAudioProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace quenvar::test
{
// Fixture banks on disk for loading tests.

// Writes a one-region SFZ instrument at sfzFile that plays a sine of the
// given frequency from "<name>.wav" next to it (recorded at 44100 Hz, root
// key 60, its whole length looped by the file's own "smpl" loop). With
// stereo, the file has two channels whose average is the sine.
juce::File writeSineInstrument (const juce::File& sfzFile, double frequency, bool stereo = false);

// Writes a SoundFont with one looped sine instrument per name, instrument i
// sounding at 441 Hz x (i + 1) on every key, bank 0 and program i.
juce::File writeSineSoundFont (const juce::File& file, const juce::StringArray& names);

// Drives a processor the way the standalone wrapper does: prepared at
// 48 kHz, fed 512-sample blocks under the callback lock, silent while
// processing is suspended.
class WrapperRig
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    WrapperRig();

    void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    // Renders numBlocks blocks (mono unless asked), the events going into
    // the first one.
    juce::AudioBuffer<float> blocks (int numBlocks, const juce::MidiBuffer& firstEvents = {}, int numChannels = 1);

    QuenvarAudioProcessor processor;
};

// Waits (up to a few seconds) until the current bank's instrument is built;
// false if it never was. True at once for a SoundFont.
bool waitUntilBuilt (QuenvarAudioProcessor& processor, int index);

// The bank path recorded in the processor's state.
juce::String savedBankPath (QuenvarAudioProcessor& processor);

juce::MidiBuffer noteOn (int note);

// Makes a folder the process's working folder for as long as it lives. The
// default-bank search looks there, so tests about it choose their own.
struct ScopedWorkingFolder
{
    explicit ScopedWorkingFolder (const juce::File& folder);
    ~ScopedWorkingFolder();

    juce::File previous;
};
} // namespace quenvar::test
