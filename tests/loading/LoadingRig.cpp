/*
 * Writes the sine-wave banks that the loading tests use and drives a processor the way a host
 * wrapper would. The two writers build SFZ and SoundFont files with the test support writers.
 * WrapperRig prepares its processor once when it is constructed, then renders fixed-size blocks
 * through it. The free helpers read the processor's state, build MIDI input, or swap the working
 * folder for a scope.
 */
#include "LoadingRig.h"

#include "support/Sf2Writer.h"
#include "support/SyntheticBank.h"
#include "support/WavWriter.h"

namespace quenvar::test
{
juce::File writeSineInstrument (const juce::File& sfzFile, double frequency, bool stereo)
{
    sfzFile.getParentDirectory().createDirectory();
    const auto wavName = sfzFile.getFileNameWithoutExtension() + ".wav";

    // A whole number of periods, so the loop joins without a click.
    const int frames = 44100;
    WavWriter wav;
    // One second of sine at 44100 Hz, which is the loop length written below.
    const auto sine = sineWave (frames, frequency, 44100.0, 0.5f);
    if (stereo)
    {
        std::vector<float> left (sine), right (sine);
        for (size_t i = 0; i < sine.size(); ++i)
        {
            // Scaling by 1.5 and 0.5 gives peaks of 0.75 and 0.25, whose average of 0.5 matches
            // the mono file.
            left[i] = sine[i] * 1.5f;
            right[i] = sine[i] * 0.5f;
        }
        wav.channels = { left, right };
    }
    else
    {
        wav.channels = { sine };
    }
    wav.loop = WavWriter::Loop { 0, (uint32_t) frames - 1 };
    wav.writeTo (sfzFile.getSiblingFile (wavName));

    // pitch_keycenter=60 makes key 60 play the sample at its recorded rate, so note 60 sounds at
    // the frequency written.
    sfzFile.replaceWithText ("<region> sample=" + wavName + " pitch_keycenter=60\n");
    return sfzFile;
}

juce::File writeSineSoundFont (const juce::File& file, const juce::StringArray& names)
{
    Sf2Writer sf2;
    for (int i = 0; i < names.size(); ++i)
    {
        const int sample = sf2.addSample (sineTable (44100, 100.0 / (i + 1)), 44100, 60, 0, 44100);
        const int instrument = sf2.addInstrument (names[i], { { Sf2Writer::gen (54, 1), Sf2Writer::sample (sample) } });
        sf2.addPreset (names[i], 0, i, { { Sf2Writer::instrument (instrument) } });
    }
    file.getParentDirectory().createDirectory();
    sf2.writeTo (file);
    return file;
}

WrapperRig::WrapperRig()
{
    processor.prepareToPlay (sampleRate, blockSize);
}

void WrapperRig::render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Holding the callback lock serializes each block with any other code that takes the same
    // lock.
    const juce::ScopedLock lock (processor.getCallbackLock());
    // A suspended processor is not called, and the block is cleared to silence.
    if (processor.isSuspended())
        buffer.clear();
    else
        processor.processBlock (buffer, midi);
}

juce::AudioBuffer<float> WrapperRig::blocks (int numBlocks, const juce::MidiBuffer& firstEvents, int numChannels)
{
    juce::AudioBuffer<float> all (numChannels, numBlocks * blockSize);
    for (int b = 0; b < numBlocks; ++b)
    {
        juce::AudioBuffer<float> one (numChannels, blockSize);
        juce::MidiBuffer midi;
        // Events go into the first block only; later blocks get an empty MIDI buffer.
        if (b == 0)
            midi = firstEvents;
        render (one, midi);
        for (int channel = 0; channel < numChannels; ++channel)
            all.copyFrom (channel, b * blockSize, one, channel, 0, blockSize);
    }
    return all;
}

bool waitUntilBuilt (QuenvarAudioProcessor& processor, int index)
{
    const auto bank = processor.getCurrentBank();
    if (bank == nullptr)
        return false;
    // A SoundFont bank has no SFZ store and needs no building.
    if (bank->sfz == nullptr)
        return true;

    // Polls every 10 ms for up to 5000 ms.
    for (int waited = 0; waited < 5000; waited += 10)
    {
        if (bank->sfz->builtList (index) != nullptr)
            return true;
        juce::Thread::sleep (10);
    }
    return false;
}

juce::String savedBankPath (QuenvarAudioProcessor& processor)
{
    // Reads the sf2Path property of the state tree. A missing property gives an empty string.
    return processor.getParameterState().state.getProperty ("sf2Path").toString();
}

juce::MidiBuffer noteOn (int note)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
    return midi;
}

// Stores the current folder before changing it, so the destructor can restore it.
ScopedWorkingFolder::ScopedWorkingFolder (const juce::File& folder) : previous (juce::File::getCurrentWorkingDirectory())
{
    folder.createDirectory();
    folder.setAsCurrentWorkingDirectory();
}

ScopedWorkingFolder::~ScopedWorkingFolder()
{
    previous.setAsCurrentWorkingDirectory();
}
} // namespace quenvar::test
