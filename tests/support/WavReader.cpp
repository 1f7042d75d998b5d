/*
 * Reads a WAV file with JUCE's WAV reader into a float buffer and records its sample rate, bit
 * depth, float flag and channel count.
 */
#include "WavReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace quenvar::test
{
bool readWav (const juce::File& file, Wav& wav)
{
    juce::WavAudioFormat format;
    // The reader takes ownership of the stream, and deletes it also when opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return false;
    wav.sampleRate = reader->sampleRate;
    wav.bits = (int) reader->bitsPerSample;
    wav.isFloat = reader->usesFloatingPointData;
    wav.channels = (int) reader->numChannels;
    wav.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    // The buffer is sized to the whole file first; the result is the reader's own success flag.
    return reader->read (&wav.audio, 0, (int) reader->lengthInSamples, 0, true, true);
}
} // namespace quenvar::test
