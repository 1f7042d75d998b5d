#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <type_traits>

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
// `handle` takes a juce::MidiMessage, or the message's
// juce::MidiMessageMetadata where making a MidiMessage would allocate (a
// system exclusive message longer than a pointer).
//
// This is exactly how juce::Synthesiser 7.0.5 split blocks (its
// processNextBlock, with the default minimum part of 32 samples, not
// strict), the double handling of a message past the end included: every
// render made with that framework then sounds the same here.
template <typename Handle>
void handleMidiMetadata (Handle& handle, const juce::MidiMessageMetadata& metadata)
{
    if constexpr (std::is_invocable_v<Handle&, const juce::MidiMessageMetadata&>)
        handle (metadata);
    else
        handleMidiMetadata (handle, metadata);
}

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
            handleMidiMetadata (handle, metadata);
            break; // leaves `event` where it is: handled again below
        }

        if (samplesToEvent < (firstEvent ? 1 : minimumMidiSubBlock))
        {
            handleMidiMetadata (handle, metadata);
            continue;
        }

        firstEvent = false;
        render (startSample, samplesToEvent);
        handleMidiMetadata (handle, metadata);
        startSample += samplesToEvent;
        numSamples -= samplesToEvent;
    }

    for (; event != midi.cend(); ++event)
        handleMidiMetadata (handle, *event);
}
} // namespace quenvar
