/*
 * Serialises a WavWriter into bytes by hand: a RIFF header wrapping a "WAVE" tag, a "fmt " chunk,
 * a "data" chunk of interleaved frames and, only when a loop is set, a "smpl" chunk. The body is
 * built first in its own stream so the RIFF size field can be its exact length. writeTo creates
 * the parent folder and replaces the file with those bytes, and sineWave makes test frames for the
 * channels.
 */
#include "WavWriter.h"

#include <cmath>

namespace quenvar::test
{
namespace
{
void writeTag (juce::MemoryOutputStream& out, const char* tag)
{
    out.write (tag, 4);
}

int bytesPerSample (WavWriter::Encoding encoding)
{
    switch (encoding)
    {
        case WavWriter::Encoding::int16:
            return 2;
        case WavWriter::Encoding::int24:
            return 3;
        case WavWriter::Encoding::float32:
            return 4;
    }
    // Reached only for a value outside the enumeration; it falls back to the 16-bit size.
    return 2;
}

void writeSample (juce::MemoryOutputStream& out, float value, WavWriter::Encoding encoding)
{
    // The integer encodings clip to -1..1 and scale to their largest positive value; float32
    // writes the value as given.
    const auto clipped = juce::jlimit (-1.0f, 1.0f, value);
    switch (encoding)
    {
        case WavWriter::Encoding::int16:
            out.writeShort ((short) juce::roundToInt (clipped * 32767.0f));
            break;
        case WavWriter::Encoding::int24:
        {
            // Three little-endian bytes, low first: -1 scales to -8388607, whose two's-complement
            // bytes are 0x01, 0x00, 0x80.
            const auto scaled = juce::roundToInt (clipped * 8388607.0f);
            out.writeByte ((char) (scaled & 0xff));
            out.writeByte ((char) ((scaled >> 8) & 0xff));
            out.writeByte ((char) ((scaled >> 16) & 0xff));
            break;
        }
        case WavWriter::Encoding::float32:
            out.writeFloat (value);
            break;
    }
}

void writeFormatChunk (juce::MemoryOutputStream& out, const WavWriter& wav)
{
    const auto numChannels = (int) wav.channels.size();
    // Bytes per frame: two channels of int16 give 4, so the byte rate at 44100 Hz is 176400.
    const auto blockAlign = numChannels * bytesPerSample (wav.encoding);
    writeTag (out, "fmt ");
    out.writeInt (16);
    // Format tag 3 marks IEEE float, 1 integer PCM.
    out.writeShort (wav.encoding == WavWriter::Encoding::float32 ? 3 : 1);
    out.writeShort ((short) numChannels);
    out.writeInt ((int) wav.sampleRate);
    out.writeInt ((int) wav.sampleRate * blockAlign);
    out.writeShort ((short) blockAlign);
    out.writeShort ((short) (8 * bytesPerSample (wav.encoding)));
}

void writeDataChunk (juce::MemoryOutputStream& out, const WavWriter& wav)
{
    // The longest channel sets the frame count; shorter channels are padded with silence.
    size_t frames = 0;
    for (const auto& channel : wav.channels)
        frames = std::max (frames, channel.size());

    // The stated size excludes the pad byte: one channel of three int24 frames states 9 bytes,
    // then one zero is written so the next chunk starts on an even offset.
    const auto size = frames * wav.channels.size() * (size_t) bytesPerSample (wav.encoding);
    writeTag (out, "data");
    out.writeInt ((int) size);
    for (size_t frame = 0; frame < frames; ++frame)
        for (const auto& channel : wav.channels)
            writeSample (out, frame < channel.size() ? channel[frame] : 0.0f, wav.encoding);
    if (size % 2 != 0)
        out.writeByte (0);
}

void writeSamplerChunk (juce::MemoryOutputStream& out, const WavWriter& wav)
{
    writeTag (out, "smpl");
    // 36 bytes of header fields plus 24 for the single loop record.
    out.writeInt (36 + 24);
    out.writeInt (0);                                                  // manufacturer
    out.writeInt (0);                                                  // product
    // At 44100 Hz this is round(1e9 / 44100) = 22676 ns.
    out.writeInt ((int) std::lround (1.0e9 / (double) wav.sampleRate)); // sample period, ns
    out.writeInt (60);                                                 // unity note
    out.writeInt (0);                                                  // pitch fraction
    out.writeInt (0);                                                  // SMPTE format
    out.writeInt (0);                                                  // SMPTE offset
    out.writeInt (1);                                                  // loops
    out.writeInt (0);                                                  // sampler data
    out.writeInt (0);                                                  // cue point
    out.writeInt (0);                                                  // forward loop
    // Only called when loop is set; the end is written as stored, inclusive.
    out.writeInt ((int) wav.loop->start);
    out.writeInt ((int) wav.loop->end);
    out.writeInt (0); // fraction
    out.writeInt (0); // play forever
}
} // namespace

juce::MemoryBlock WavWriter::toMemory() const
{
    juce::MemoryOutputStream body;
    writeTag (body, "WAVE");
    writeFormatChunk (body, *this);
    writeDataChunk (body, *this);
    if (loop)
        writeSamplerChunk (body, *this);

    juce::MemoryOutputStream out;
    writeTag (out, "RIFF");
    // The RIFF size covers everything after this field, the "WAVE" tag included.
    out.writeInt ((int) body.getDataSize());
    out.write (body.getData(), body.getDataSize());
    return out.getMemoryBlock();
}

bool WavWriter::writeTo (const juce::File& file) const
{
    file.getParentDirectory().createDirectory();
    const auto bytes = toMemory();
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

std::vector<float> sineWave (int frames, double frequency, double sampleRate, float level)
{
    // A negative frame count gives an empty list.
    std::vector<float> result ((size_t) std::max (0, frames));
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) i / sampleRate);
    return result;
}
} // namespace quenvar::test
