#include "FluidSynthRender.h"

#include "ToolRun.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace quenvar::test
{
namespace
{
const juce::File fluidsynth ("/usr/bin/fluidsynth");
}

bool fluidSynthInstalled()
{
    return fluidsynth.existsAsFile();
}

bool readWavFile (const juce::File& wav, juce::AudioBuffer<float>& audio)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return false;
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    return reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
}

bool renderWithFluidSynth (const juce::File& bank, const juce::File& midi, const juce::File& wav, int rate, juce::AudioBuffer<float>& audio)
{
    wav.deleteFile();
    const auto run = runTool (fluidsynth.getFullPathName(),
                              { "-ni", "-R", "0", "-C", "0", "-g", "1", "-r", juce::String (rate), "-O", "float", "-F", wav.getFullPathName(), bank.getFullPathName(), midi.getFullPathName() },
                              wav.getParentDirectory());
    return run.exitCode == 0 && readWavFile (wav, audio);
}
} // namespace quenvar::test
