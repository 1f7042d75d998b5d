#include "banks/sf2/SoundFontStreaming.h"

#include "banks/sf2/Sf2Chunks.h"
#include "banks/sf2/SoundFontReader.h"
#include "banks/stream/SampleStreamCache.h"

#include <cstring>
#include <limits>
#include <map>
#include <utility>

namespace quenvar
{
namespace
{
struct SampleChunk
{
    int64_t offset = -1, size = 0;
};

bool readHeader (juce::FileInputStream& in, int64_t at, char id[4], uint32_t& size)
{
    uint8_t bytes[8];
    if (! in.setPosition (at) || in.read (bytes, 8) != 8)
        return false;
    std::memcpy (id, bytes, 4);
    size = readU32 (bytes + 4);
    return true;
}

// Where the next chunk starts, with the pad byte after an odd-sized one
// when it is there (see Sf2Chunks: some writers leave it out).
int64_t nextChunk (juce::FileInputStream& in, int64_t at, uint32_t size)
{
    int64_t end = at + 8 + size;
    if ((size & 1) != 0 && in.setPosition (end))
    {
        uint8_t pad = 1;
        if (in.read (&pad, 1) != 1 || pad == 0)
            ++end;
    }
    return end;
}

// The sample chunk's place, found by walking the chunk headers only.
SampleChunk findSampleChunk (juce::FileInputStream& in, int64_t fileSize)
{
    char id[4];
    uint32_t size = 0;
    for (int64_t at = 12; at + 8 <= fileSize;)
    {
        if (! readHeader (in, at, id, size) || at + 8 + (int64_t) size > fileSize)
            break;
        char listType[4] = {};
        if (std::memcmp (id, "LIST", 4) == 0 && size >= 4 && in.read (listType, 4) == 4 && std::memcmp (listType, "sdta", 4) == 0)
        {
            const int64_t listEnd = at + 8 + size;
            for (int64_t sub = at + 12; sub + 8 <= listEnd;)
            {
                if (! readHeader (in, sub, id, size) || sub + 8 + (int64_t) size > listEnd)
                    break;
                if (std::memcmp (id, "smpl", 4) == 0)
                    return { sub + 8, (int64_t) size };
                sub = nextChunk (in, sub, size);
            }
            return {};
        }
        at = nextChunk (in, at, size);
    }
    return {};
}

// The file with the sample chunk's bytes left unread: zero, and on a
// system that hands out zeroed pages lazily, not even in memory.
bool readAllButSamples (juce::FileInputStream& in, int64_t fileSize, const SampleChunk& samples, juce::MemoryBlock& bytes)
{
    bytes.setSize ((size_t) fileSize, true);
    auto* data = static_cast<char*> (bytes.getData());
    const int64_t after = samples.offset + samples.size;
    return in.setPosition (0) && in.read (data, (int) samples.offset) == (int) samples.offset && in.setPosition (after)
           && in.read (data + after, (int) (fileSize - after)) == (int) (fileSize - after);
}

// Every region reads a stream of its own window of the sample chunk; the
// regions with the same window share one.
bool streamRegions (SF2File& bank, const juce::File& file, int64_t chunkOffset, const int16_t* frames)
{
    auto& cache = SampleStreamCache::instance();
    std::map<std::pair<int64_t, int32_t>, std::shared_ptr<SampleStream>> windows;

    for (auto& regions : bank.presetRegions)
        for (auto& region : regions)
        {
            const int64_t start = region.samples - frames;
            auto& stream = windows[{ start, region.length }];
            if (stream == nullptr)
            {
                const int64_t byteOffset = chunkOffset + start * 2;
                const auto rate = region.sampleRate;
                const auto numFrames = (int64_t) region.length;
                stream = cache.find (StreamSource::keyOf (file, byteOffset, numFrames),
                                     [&]
                                     {
                                         return SampleStream::make (StreamSource::forRawFrames (file, byteOffset, numFrames, rate),
                                                                    cache.headFramesFor (rate, true));
                                     });
                if (stream == nullptr)
                    return false;
                bank.streams.push_back (stream);
            }
            region.stream = stream.get();
            region.streamChannel = 0;
            region.streamFirst = 0;
            region.samples = stream->headChannel (0);
        }
    return true;
}
} // namespace

bool readStreamedSoundFont (SF2File& bank, const juce::File& file, BankError& error)
{
    error = BankError::none;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    const int64_t fileSize = in.getTotalLength();
    const auto samples = findSampleChunk (in, fileSize);
    if (samples.offset < 0 || (samples.offset & 1) != 0 || fileSize > std::numeric_limits<int>::max())
        return false;

    juce::MemoryBlock bytes;
    if (! readAllButSamples (in, fileSize, samples, bytes))
        return false;

    const auto* data = static_cast<const uint8_t*> (bytes.getData());
    const auto chunks = findSoundFontChunks (data, bytes.getSize());
    if (chunks.versionMajor >= 3 || chunks.sm24.found() || chunks.smpl.data != data + samples.offset)
        return false;

    if (! readSoundFont (bank, std::move (bytes), file.getFullPathName(), error))
        return false;

    const auto* frames = reinterpret_cast<const int16_t*> (static_cast<const uint8_t*> (bank.fileData.getData()) + samples.offset);
    if (! streamRegions (bank, file, samples.offset, frames))
        return false; // read whole instead

    // Every region now reads its stream; the file's copy is let go.
    bank.fileData.reset();
    return true;
}
} // namespace quenvar
