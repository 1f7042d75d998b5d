#pragma once

#include "banks/model/SF2File.h"
#include "instrument/Instrument.h"
#include "instrument/ParameterValues.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <utility>
#include <vector>

namespace quenvar::test
{
// An instrument driven directly, as velmora-render drives one: a bank read
// from disk (streamed or whole, as the cache's settings say when it is
// read), its first instrument built, stereo at 48 kHz in 64-sample blocks
// with no reverb.
class StreamingRig
{
public:
    using Event = std::pair<juce::MidiMessage, int>; // at a sample from the start

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 64;

    explicit StreamingRig (const juce::File& bankFile, Interpolation interpolation = Interpolation::linear);

    // Offline, notes wait for their bodies; live, they never do.
    void setOffline (bool offline) { instrument.getVoicePool().setOffline (offline); }

    // The next `numSamples` (whole blocks), with the events that fall in them.
    juce::AudioBuffer<float> play (int numSamples, const std::vector<Event>& events = {});

    uint64_t underruns() const { return instrument.getVoicePool().underrunCount(); }

    ParameterValues parameters;
    Instrument instrument;
    std::shared_ptr<SF2File> bank;

private:
    int64_t played = 0;
};

// The same events through a rig, offline, for `numSamples`.
juce::AudioBuffer<float> renderOffline (const juce::File& bankFile, const std::vector<StreamingRig::Event>& events, int numSamples,
                                        Interpolation interpolation = Interpolation::linear);

// Whether two renders are the same, sample for sample.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);
} // namespace quenvar::test
