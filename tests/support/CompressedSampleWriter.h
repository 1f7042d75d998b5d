#pragma once

#include "WavWriter.h"

#include <juce_core/juce_core.h>

namespace quenvar::test
{
// Writes the frames of a WavWriter (channels and rate; the loop and
// encoding are not kept) as a FLAC file (16-bit, lossless) or an Ogg Vorbis
// file (lossy, highest quality), with JUCE's own writers.
enum class CompressedFormat
{
    flac,
    oggVorbis,
};

bool writeCompressed (const WavWriter& frames, CompressedFormat format, const juce::File& file);
} // namespace quenvar::test
