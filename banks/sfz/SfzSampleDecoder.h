#pragma once

#include "banks/model/SampleBuffer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace quenvar
{
// Decodes one SFZ sample file (any format the manager knows: WAV, AIFF,
// FLAC, Ogg Vorbis) into 16-bit frames. A stereo file keeps both channels;
// a file with more channels keeps its first two.
// The file's first loop, if its metadata names one, is kept with an inclusive
// end. Returns null when the file cannot be opened or read, is empty, or
// holds 2^31 - 1 frames or more.
std::unique_ptr<SampleBuffer> decodeSampleFile (juce::AudioFormatManager& formats, const juce::File& file);
} // namespace quenvar
