/*
 * Builds SFZ instruments from generated 48 kHz WAV files in the fixture's folder, loads them into
 * the rig's processor, renders block by block with MIDI placed at sample positions, and measures
 * the left channel. tone and level must run before load, because load reads the folder; play comes
 * after load. Processor state carries over between play calls, so one call can set a pitch wheel
 * or pedal that the next call hears.
 */
#include "SfzRig.h"

#include "support/WavWriter.h"

#include <gtest/gtest.h>

namespace quenvar::test
{
SfzRig::SfzRig()
{
    rig.setParameter ("gain", 0.0f);
}

void SfzRig::tone (const juce::String& name, int hz, bool looped, double seconds)
{
    WavWriter wav;
    wav.sampleRate = 48000;
    const int frames = samplesAt48k (seconds);
    wav.channels = { sineWave (frames, hz, 48000.0) };
    if (looped)
        wav.loop = WavWriter::Loop { 0, (uint32_t) frames - 1 };
    wav.writeTo (fixture.folder().getChildFile (name + ".wav"));
}

void SfzRig::level (const juce::String& name, float value)
{
    WavWriter wav;
    wav.sampleRate = 48000;
    wav.channels = { std::vector<float> (48000, value) };
    wav.loop = WavWriter::Loop { 0, 47999 };
    wav.writeTo (fixture.folder().getChildFile (name + ".wav"));
}

void SfzRig::load (const juce::String& sfzText)
{
    fixture.write ("instrument.sfz", sfzText);
    loadBankFile (rig.processor, fixture.folder());
    waitForSfzInstrument (rig.processor);
    const auto bank = rig.processor.getCurrentBank();
    // Inside this void function, a failed ASSERT_TRUE returns only from load, so the calling test
    // keeps running.
    ASSERT_TRUE (bank != nullptr && bank->sfz != nullptr && bank->sfz->builtList (0) != nullptr);
}

juce::AudioBuffer<float> SfzRig::play (int numSamples, const std::vector<Event>& events)
{
    const int blockSize = RenderRig::blockSize;
    // Rounds up to whole blocks: with a block of 512, 1000 samples gives 2 blocks and a
    // 1024-sample buffer.
    const int numBlocks = (numSamples + blockSize - 1) / blockSize;
    juce::AudioBuffer<float> all (rig.numChannels, numBlocks * blockSize);
    for (int b = 0; b < numBlocks; ++b)
    {
        juce::AudioBuffer<float> buffer (rig.numChannels, blockSize);
        juce::MidiBuffer midi;
        // Each block scans every event and keeps those inside it, shifting them to block-relative
        // offsets; events at or beyond the rendered length are dropped.
        for (const auto& [message, at] : events)
            if (at >= b * blockSize && at < (b + 1) * blockSize)
                midi.addEvent (message, at - b * blockSize);
        rig.processor.processBlock (buffer, midi);
        for (int channel = 0; channel < rig.numChannels; ++channel)
            all.copyFrom (channel, b * blockSize, buffer, channel, 0, blockSize);
    }
    return all;
}

juce::MidiMessage keyOn (int note, int velocity, int channel)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}

juce::MidiMessage keyOff (int note, int channel)
{
    return juce::MidiMessage::noteOff (channel, note);
}

// Each of these measures reads channel 0 from `from` at an assumed 48 kHz; from plus numSamples
// must stay inside the buffer.
double pitchOf (const juce::AudioBuffer<float>& sound, int from, int numSamples)
{
    return measure::fundamentalFrequency (sound.getReadPointer (0, from), numSamples, 48000.0);
}

float toneAt (const juce::AudioBuffer<float>& sound, int from, int numSamples, double hz)
{
    return (float) measure::toneAmplitude (sound.getReadPointer (0, from), numSamples, hz, 48000.0);
}

float levelOf (const juce::AudioBuffer<float>& sound, int from, int numSamples)
{
    return measure::rms (sound.getReadPointer (0, from), numSamples);
}
} // namespace quenvar::test
