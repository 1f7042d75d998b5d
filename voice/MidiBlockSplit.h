#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quenvar
{
// The shortest part a block is cut into at a MIDI message, except before the
// block's first message: a message closer than this to the last cut is
// handled at that cut instead.
constexpr int minimumMidiSubBlock = 32;

// Cuts a block at its MIDI messages: `render (start, count)` renders a part,
// `handle (message)` takes a message, in the order the parts and messages
// meet. Every message of the block is handled once; the first part may be as
// short as one sample, later ones are at least minimumMidiSubBlock long (the
// last excepted), and messages too close to a cut are handled at it. A
// message at or past the block's end is handled after the whole block has
// rendered, and then once more with any messages after it.
//
// This is exactly how juce::Synthesiser 7.0.5 split blocks (its
// processNextBlock, with the default minimum part of 32 samples, not
// strict), the double handling of a message past the end included: every
// render made with that framework then sounds the same here.
template <typename Render, typename Handle>
void splitBlockAtMidi (const juce::MidiBuffer& midi, int startSample, int numSamples, Render&& render, Handle&& handle)
{
    auto event = midi.findNextSamplePosition (startSample);
    bool firstEvent = true;

    for (; numSamples > 0; ++event)
    {
        if (event == midi.cend())
        {
            render (startSample, numSamples);
            return;
        }

        const auto metadata = *event;
        const int samplesToEvent = metadata.samplePosition - startSample;

        if (samplesToEvent >= numSamples)
        {
            render (startSample, numSamples);
            handle (metadata.getMessage());
            break; // leaves `event` where it is: handled again below
        }

        if (samplesToEvent < (firstEvent ? 1 : minimumMidiSubBlock))
        {
            handle (metadata.getMessage());
            continue;
        }

        firstEvent = false;
        render (startSample, samplesToEvent);
        handle (metadata.getMessage());
        startSample += samplesToEvent;
        numSamples -= samplesToEvent;
    }

    for (; event != midi.cend(); ++event)
        handle ((*event).getMessage());
}
} // namespace quenvar
