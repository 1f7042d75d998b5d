/*
 * Decodes a sample file with a reader from the format manager. Lengths of zero or 2^31 - 1 frames
 * and more are refused, at most two channels are read into a float buffer, and that buffer is
 * converted channel after channel to 16-bit frames. The first loop is taken from the reader's
 * metadata, and a failed allocation yields null like any other unreadable file.
 */
#include "banks/sfz/SfzSampleDecoder.h"

#include "banks/stream/FrameConversion.h"

#include <cmath>
#include <limits>
#include <new>

namespace quenvar
{
namespace
{
// Channel after channel, as SampleBuffer keeps them.
void convertTo16 (const juce::AudioBuffer<float>& decoded, std::vector<int16_t>& frames)
{
    const int numFrames = decoded.getNumSamples();
    // Multiplied in size_t, so two channels of 2^30 frames do not overflow int.
    frames.resize ((size_t) numFrames * (size_t) decoded.getNumChannels());

    auto* out = frames.data();
    for (int c = 0; c < decoded.getNumChannels(); ++c)
    {
        const float* in = decoded.getReadPointer (c);
        for (int i = 0; i < numFrames; ++i)
            *out++ = toSixteenBitFrame (in[i]);
    }
}

void readLoopPoints (const juce::StringPairArray& metadata, SampleBuffer& sample)
{
    // Without a positive loop count, loopStart and loopEnd keep SampleBuffer's own values; a
    // missing Loop0Start or Loop0End reads as -1.
    if (metadata.getValue ("NumSampleLoops", "0").getIntValue() <= 0)
        return;

    sample.loopStart = metadata.getValue ("Loop0Start", "-1").getLargeIntValue();
    sample.loopEnd = metadata.getValue ("Loop0End", "-1").getLargeIntValue();
}

std::unique_ptr<SampleBuffer> decode (juce::AudioFormatReader& reader)
{
    const auto length = reader.lengthInSamples;
    // The bound lets the cast to int below keep the exact length.
    if (length <= 0 || length >= (juce::int64) std::numeric_limits<int32_t>::max())
        return nullptr;

    const int numFrames = (int) length;
    // Mono stays one channel; any wider file reads only its first two.
    const int numChannels = reader.numChannels <= 1 ? 1 : 2;

    juce::AudioBuffer<float> decoded (numChannels, numFrames);
    if (! reader.read (decoded.getArrayOfWritePointers(), numChannels, 0, numFrames))
        return nullptr;

    auto sample = std::make_unique<SampleBuffer>();
    // A rate of 100 or less, 0 included, is replaced by 44100.
    sample->sampleRate = reader.sampleRate > 100.0 ? reader.sampleRate : 44100.0;
    sample->numChannels = numChannels;
    convertTo16 (decoded, sample->samples);
    readLoopPoints (reader.metadataValues, *sample);
    return sample;
}
} // namespace

std::unique_ptr<SampleBuffer> decodeSampleFile (juce::AudioFormatManager& formats, const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // Null when no registered format can open the file.
    if (reader == nullptr)
        return nullptr;

    // A header may claim far more frames than the file holds; when memory
    // for them cannot be had, the file counts as unreadable instead of
    // ending the program.
    try
    {
        return decode (*reader);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
} // namespace quenvar
