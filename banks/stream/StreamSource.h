#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>

namespace quenvar
{
// Where the frames of one streamed recording come from, and how to read
// them: either an audio file (WAV, AIFF, FLAC, Ogg Vorbis: decoded and
// rounded to 16 bits exactly as whole decoding does, at most its first two
// channels) or a run of 16-bit little-endian mono frames at a byte offset
// of a file (a SoundFont's sample chunk).
//
// The file is remembered with its size and modification time as they were
// when the head was read. A source opens its file again only while both
// still match, and once open it keeps the handle until closed (the body
// read to its end): a file replaced under it is either still the old one
// (an open handle keeps reading what it opened) or not read at all, never
// half of each.
class StreamSource
{
public:
    struct Facts
    {
        int numChannels = 1;
        int64_t numFrames = 0;
        double sampleRate = 44100.0;
        int64_t loopStart = -1; // the file's own first loop, or -1
        int64_t loopEnd = -1; // inclusive
    };

    // An audio file; false when it cannot be opened, is empty or too long.
    static std::unique_ptr<StreamSource> forAudioFile (const juce::File& file);

    // `numFrames` frames at `byteOffset` of `file`, which must hold them.
    static std::unique_ptr<StreamSource> forRawFrames (const juce::File& file, int64_t byteOffset, int64_t numFrames, double sampleRate);

    const Facts& facts() const noexcept { return info; }
    const juce::File& file() const noexcept { return source; }

    // The identity that decides whether two banks read the same recording:
    // path, size, modification time and, for raw frames (byteOffset >= 0),
    // where they lie.
    static juce::String keyOf (const juce::File& file, int64_t byteOffset = -1, int64_t numFrames = 0);

    // Reads frames [start, start + count) of every channel; channel c goes
    // to dest[c]. Opens the file first if needed. False when the file has
    // changed since the head was read or cannot be read.
    bool read (int64_t start, int count, int16_t* const* dest);

    // Lets go of the file handle; the next read opens the file again.
    void close();

    // Whether the file on disk is still the one the head came from.
    bool fileUnchanged() const;

private:
    StreamSource (const juce::File& file, bool rawFrames);
    bool open();
    bool readRaw (int64_t start, int count, int16_t* dest);
    bool readDecoded (int64_t start, int count, int16_t* const* dest);

    juce::File source;
    bool raw = false;
    int64_t byteOffset = 0;
    int64_t fileSize = 0;
    juce::Time modified;
    Facts info;

    std::unique_ptr<juce::AudioFormatReader> decoder;
    std::unique_ptr<juce::FileInputStream> rawStream;
    juce::AudioBuffer<float> scratch;
    juce::HeapBlock<char> rawScratch;
    size_t rawScratchSize = 0;
};
} // namespace quenvar
