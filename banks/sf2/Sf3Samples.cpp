/*
 * Decodes every sample of a SoundFont 3 into one block of 16-bit mono frames.
 * decodeSoundFont3Samples copies the sample headers, then for each header except the last calls
 * decodeSample. decodeSample either copies raw frames with copyFrames or decodes an Ogg Vorbis
 * stream with decodeVorbis. Both append to a shared FrameSink, and both check room against the
 * frame cap minus what the sink already holds. Afterwards the header copy is patched in place so
 * its start, end and loop points name positions in the sink. A zero-frame gap follows each decoded
 * sample.
 */
#include "banks/sf2/Sf3Samples.h"

#include "banks/sf2/Sf2Numbers.h"
#include "banks/sf2/Sf2Tables.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstring>

namespace quenvar
{
namespace
{
constexpr int zeroFramesAfterSample = 46;
// Frames per reader call; this also sets the float buffer's size, so the buffer stays small
// however long the sample is.
constexpr int decodeBlock = 65536;

// Vorbis shrinks even silence only so far; a stream claiming more frames per
// byte than this is damaged, and is not allowed to claim the memory.
constexpr int64_t maximumFramesPerByte = 1024;
// Cap on the frames held in the sink; copyFrames and decodeVorbis each refuse a sample that would
// pass it.
constexpr int64_t maximumTotalFrames = int64_t (1) << 29;

struct Header
{
    uint32_t start, end, loopStart, loopEnd;
    uint16_t type;
};

Header readHeader (const uint8_t* record)
{
    // Byte offsets 20, 24, 28 and 32 hold start, end, loop start and loop end, and 44 holds the
    // type. decodeSoundFont3Samples writes back to the same four offsets.
    return { readU32 (record + 20), readU32 (record + 24), readU32 (record + 28), readU32 (record + 32), readU16 (record + 44) };
}

void writeU32 (uint8_t* p, uint64_t value)
{
    // Little-endian, saturating. Example: 5,000,000,000 is written as 0xffffffff.
    const auto v = (uint32_t) std::min<uint64_t> (value, 0xffffffffu);
    p[0] = (uint8_t) v;
    p[1] = (uint8_t) (v >> 8);
    p[2] = (uint8_t) (v >> 16);
    p[3] = (uint8_t) (v >> 24);
}

// Frames appended to one growing block, which doubles as it fills so the
// whole bank is decoded without copying every sample twice.
class FrameSink
{
public:
    int64_t size() const { return used; }

    // Returns room at the end without counting it; commit does that. Growth at least doubles: with
    // 1000 bytes held and 1200 needed, the block becomes 2000. A pointer from here is invalid
    // after the next reserve, because setSize may move the block.
    int16_t* reserve (int64_t frames)
    {
        const size_t needed = (size_t) (used + frames) * sizeof (int16_t);
        if (needed > block.getSize())
            block.setSize (std::max (needed, block.getSize() * 2), false);
        return static_cast<int16_t*> (block.getData()) + used;
    }

    void commit (int64_t frames) { used += frames; }

    void appendSilence (int64_t frames)
    {
        std::fill_n (reserve (frames), (size_t) frames, int16_t (0));
        commit (frames);
    }

    juce::MemoryBlock finish()
    {
        // Trims the doubling slack before handing the block out; call this last.
        block.setSize ((size_t) used * sizeof (int16_t), false);
        return std::move (block);
    }

private:
    juce::MemoryBlock block;
    int64_t used = 0;
};

int16_t toFrame (float value)
{
    // Example: 1.0 becomes 32768 and is clamped to 32767; -1.0 stays -32768.
    return (int16_t) juce::jlimit (-32768, 32767, juce::roundToInt (value * 32768.0f));
}

// Decodes one Ogg Vorbis stream into the sink; false when it is no mono
// Vorbis stream or claims an impossible length.
bool decodeVorbis (const uint8_t* bytes, size_t numBytes, int64_t room, FrameSink& sink, int64_t& decodedFrames)
{
    juce::OggVorbisAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (bytes, numBytes, false), true));

    if (reader == nullptr || reader->numChannels != 1)
        return false;

    const int64_t length = reader->lengthInSamples;
    // Example: a 100-byte stream may claim at most 102,400 frames, so a claim of 200,000 is
    // refused. A failure here happens before anything is reserved in the sink.
    if (length <= 0 || length > (int64_t) numBytes * maximumFramesPerByte || length > room)
        return false;

    juce::AudioBuffer<float> buffer (1, (int) std::min<int64_t> (length, decodeBlock));
    // Reserved once for the whole sample, so out stays valid through the loop, where nothing else
    // reserves.
    int16_t* out = sink.reserve (length);

    for (int64_t done = 0; done < length;)
    {
        const int n = (int) std::min<int64_t> (length - done, decodeBlock);
        reader->read (&buffer, 0, n, done, true, false);
        const float* in = buffer.getReadPointer (0);
        for (int i = 0; i < n; ++i)
            out[done + i] = toFrame (in[i]);
        done += n;
    }

    sink.commit (length);
    decodedFrames = length;
    return true;
}

// Copies the frames [start, end) of an uncompressed sample.
bool copyFrames (const ByteRange& smpl, const Header& header, FrameSink& sink, int64_t& copiedFrames)
{
    // In an uncompressed sample, start and end count 16-bit frames. Example: a 1000-byte chunk
    // holds 500 frames, so an end of 501 is refused.
    const int64_t available = (int64_t) (smpl.size / 2);
    if (header.start >= header.end || header.end > available || header.end - header.start > maximumTotalFrames - sink.size())
        return false;

    copiedFrames = header.end - header.start;
    std::memcpy (sink.reserve (copiedFrames), smpl.data + (size_t) header.start * 2, (size_t) copiedFrames * 2);
    sink.commit (copiedFrames);
    return true;
}

// Decodes one sample; false leaves it without frames.
bool decodeSample (const ByteRange& smpl, const Header& header, FrameSink& sink, int64_t& frames)
{
    // ROM samples have no frames in the file, so they get the empty window.
    if ((header.type & sf2::romSample) != 0)
        return false;

    if ((header.type & sf2::compressedSample) == 0)
        return copyFrames (smpl, header, sink, frames);

    // Here start and end are byte offsets, so end is compared with the chunk's byte size.
    if (header.start >= header.end || header.end > smpl.size)
        return false;

    return decodeVorbis (smpl.data + header.start, header.end - header.start, maximumTotalFrames - sink.size(), sink, frames);
}
} // namespace

Sf3Samples decodeSoundFont3Samples (const Sf2Chunks& chunks)
{
    // A partial trailing record is left out of the count.
    const int numHeaders = (int) (chunks.shdr.size / Sf2Tables::sampleHeaderSize);
    // Copied so the headers can be rewritten without touching the file's bytes.
    juce::MemoryBlock headers (chunks.shdr.data, (size_t) numHeaders * Sf2Tables::sampleHeaderSize);
    FrameSink sink;

    // The last header is only the list's terminator. With fewer than two headers, nothing is
    // decoded.
    for (int i = 0; i + 1 < numHeaders; ++i)
    {
        auto* record = static_cast<uint8_t*> (headers.getData()) + (size_t) i * Sf2Tables::sampleHeaderSize;
        const auto header = readHeader (record);
        // Where this sample's frames will begin in the sink; the new start, end and loop points
        // are measured from it.
        const int64_t first = sink.size();
        int64_t frames = 0;

        if (! decodeSample (chunks.smpl, header, sink, frames))
        {
            // An empty window: the zones using this sample are left out.
            writeU32 (record + 20, 0);
            writeU32 (record + 24, 0);
            continue;
        }

        const bool loopsCountFromSample = (header.type & sf2::compressedSample) != 0;
        // Compressed loops count from the sample's first frame. Example: first 5000 and loopStart
        // 200 give 5200. Raw loops are absolute in the chunk: with start 1000, loopStart 1200 and
        // first 5000, the base is 4000 and the new loopStart is 5200.
        const int64_t loopBase = loopsCountFromSample ? first : first - (int64_t) header.start;

        writeU32 (record + 20, (uint64_t) first);
        writeU32 (record + 24, (uint64_t) (first + frames));
        // A loop point before the sink's start is clamped to 0.
        writeU32 (record + 28, (uint64_t) std::max<int64_t> (0, loopBase + header.loopStart));
        writeU32 (record + 32, (uint64_t) std::max<int64_t> (0, loopBase + header.loopEnd));
        // The gap is appended only after a sample that decoded, so the next sample's first lies
        // past it.
        sink.appendSilence (zeroFramesAfterSample);
    }

    return { sink.finish(), std::move (headers) };
}
} // namespace quenvar
