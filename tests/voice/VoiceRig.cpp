/*
 * Implements the test rig. Note and controller calls queue MIDI in pending at sample positions.
 * render cuts the output into 512-sample blocks, gives each block the events that fall inside it
 * with positions made relative to the block, and then empties the queue, so events beyond
 * numSamples are dropped. noteOnWithFineVelocity skips the queue and reaches the pool at once. The
 * free helpers build looped regions and a one-sine bank.
 */
#include "VoiceRig.h"

namespace quenvar::test
{
// The pool keeps the addresses of the three atomics. They are declared before synth, so they exist
// first and live as long as it does.
VoiceRig::VoiceRig (std::shared_ptr<SF2File> bank, int numVoices) :
    synth (&attackScale, &releaseScale, &transpose, numVoices)
{
    synth.setBank (std::move (bank), 0);
    synth.setCurrentPlaybackSampleRate (sampleRate);
}

void VoiceRig::noteOn (int note, float velocity, int at)
{
    pending.addEvent (juce::MidiMessage::noteOn (1, note, velocity), at);
}

void VoiceRig::noteOnWithFineVelocity (int note, float velocity)
{
    synth.noteOn (1, note, velocity);
}

void VoiceRig::noteOff (int note, int at)
{
    pending.addEvent (juce::MidiMessage::noteOff (1, note), at);
}

void VoiceRig::pitchWheel (int value, int at)
{
    pending.addEvent (juce::MidiMessage::pitchWheel (1, value), at);
}

void VoiceRig::controller (int number, int value, int at)
{
    pending.addEvent (juce::MidiMessage::controllerEvent (1, number, value), at);
}

juce::AudioBuffer<float> VoiceRig::render (int numSamples, int numChannels)
{
    constexpr int blockSize = 512;
    juce::AudioBuffer<float> output (numChannels, numSamples);
    output.clear();

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int length = std::min (blockSize, numSamples - start);
        juce::MidiBuffer block;
        // Events at or beyond numSamples are never copied and are lost when pending is cleared
        // below.
        for (const auto event : pending)
            if (event.samplePosition >= start && event.samplePosition < start + length)
                block.addEvent (event.getMessage(), event.samplePosition - start);

        // The view points into output's channels at offset start, so the pool writes straight into
        // the returned buffer.
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), numChannels, start, length);
        synth.renderNextBlock (view, block, 0, length);
    }

    pending.clear();
    return output;
}

int VoiceRig::activeVoices() const
{
    int active = 0;
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (synth.getVoice (i)->isVoiceActive())
            ++active;
    return active;
}

std::vector<float> framesHeard (const juce::AudioBuffer<float>& sound)
{
    std::vector<float> frames ((size_t) sound.getNumSamples());
    for (int i = 0; i < sound.getNumSamples(); ++i)
        frames[(size_t) i] = sound.getSample (0, i) * 32768.0f;
    return frames;
}

Region loopingRegion (int loKey, int hiKey, int frames)
{
    Region region;
    region.loKey = (uint8_t) loKey;
    region.hiKey = (uint8_t) hiKey;
    region.rootKey = (uint8_t) loKey;
    region.loopStart = 0;
    region.loopEnd = frames;
    region.loopMode = 1;
    return region;
}

std::shared_ptr<SF2File> sineBank (const std::function<void (Region&)>& tweak)
{
    SyntheticBank bank;
    // The table holds 44100 frames, exactly 441 periods of 100 frames, so looping the whole table
    // keeps the sine continuous.
    const int sine = bank.addTable (sineTable (44100, 100.0));
    Region region;
    region.rootKey = 60;
    region.loopStart = 0;
    region.loopEnd = 44100;
    region.loopMode = 1;
    tweak (region);
    bank.addInstrument ("Sine", 0, 0, { { sine, region } });
    return bank.build();
}
} // namespace quenvar::test
