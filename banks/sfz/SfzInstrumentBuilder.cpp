#include "banks/sfz/SfzInstrumentBuilder.h"

#include "banks/sfz/SfzSampleDecoder.h"
#include "banks/stream/SampleStreamCache.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

namespace quenvar
{
namespace
{
// The decoded sample of a file, decoding it on first use. A file that could
// not be decoded is remembered as null and not tried again for this bank.
// The caller holds buildLock.
const SampleBuffer* cachedSample (SfzInstrumentStore& store, const juce::String& samplePath)
{
    auto found = store.sampleCache.find (samplePath);
    if (found == store.sampleCache.end())
    {
        auto decoded = juce::File::isAbsolutePath (samplePath) ? decodeSampleFile (store.formatManager, juce::File (samplePath))
                                                               : nullptr;
        found = store.sampleCache.emplace (samplePath, std::move (decoded)).first;
    }
    return found->second.get();
}

// The bytes of the distinct sample files an instrument names: what it
// would hold in memory, give or take the compression.
int64_t sampleBytes (const std::vector<SfzRegionDef>& definitions)
{
    std::set<juce::String> paths;
    int64_t total = 0;
    for (const auto& definition : definitions)
        if (juce::File::isAbsolutePath (definition.samplePath) && paths.insert (definition.samplePath).second)
            total += juce::File (definition.samplePath).getSize();
    return total;
}

// The furthest any of the instrument's regions on `samplePath` starts into
// it, so that the head covers every region's start.
int64_t furthestOffset (const std::vector<SfzRegionDef>& definitions, const juce::String& samplePath)
{
    int64_t furthest = 0;
    for (const auto& definition : definitions)
        if (definition.samplePath == samplePath)
            furthest = std::max<int64_t> (furthest, definition.offset);
    return furthest;
}

// The stream of a file with its head read (or the one the process's cache
// already holds, when another bank streams the same file); null when the
// file cannot be read.
std::shared_ptr<SampleStream> streamOf (const juce::String& samplePath, int64_t furthestStart)
{
    if (! juce::File::isAbsolutePath (samplePath))
        return nullptr;

    const juce::File file (samplePath);
    auto& cache = SampleStreamCache::instance();
    return cache.find (StreamSource::keyOf (file),
                       [&]() -> std::shared_ptr<SampleStream>
                       {
                           auto source = StreamSource::forAudioFile (file);
                           if (source == nullptr)
                               return nullptr;
                           const auto head = cache.headFramesFor (source->facts().sampleRate) + furthestStart;
                           return SampleStream::make (std::move (source), head);
                       });
}

// Reads the heads of every file the instrument names that the store has no
// stream for yet, a few files at a time: on a cold disk most of the time
// goes to waiting for each file's first bytes, and the waits overlap. The
// caller holds buildLock.
void loadStreams (SfzInstrumentStore& store, const std::vector<SfzRegionDef>& definitions)
{
    std::vector<juce::String> paths;
    for (const auto& definition : definitions)
        if (store.streams.count (definition.samplePath) == 0 && std::find (paths.begin(), paths.end(), definition.samplePath) == paths.end())
            paths.push_back (definition.samplePath);

    std::vector<std::shared_ptr<SampleStream>> made (paths.size());
    std::atomic<size_t> next { 0 };
    const auto work = [&]
    {
        for (size_t i; (i = next.fetch_add (1)) < paths.size();)
            made[i] = streamOf (paths[i], furthestOffset (definitions, paths[i]));
    };

    constexpr int readers = 4;
    std::vector<std::thread> helpers;
    for (int i = 1; i < readers && (size_t) i < paths.size(); ++i)
        helpers.emplace_back (work);
    work();
    for (auto& helper : helpers)
        helper.join();

    for (size_t i = 0; i < paths.size(); ++i)
        store.streams.emplace (paths[i], std::move (made[i]));
}

struct FrameWindow
{
    int64_t first, last;
};

FrameWindow frameWindow (const SfzRegionDef& definition, int64_t numFrames)
{
    const int64_t first = juce::jlimit<int64_t> (0, numFrames - 1, definition.offset);

    int64_t last = definition.end;
    if (definition.end < 0 || definition.end > numFrames - 1)
        last = numFrames - 1;
    else if (definition.end < first)
        last = first;

    return { first, last };
}

// The loop mode the definition asks for, 0 for none. Without a mode of its
// own, a region loops when its file carries a usable loop.
// What the region making needs to know of a recording, decoded whole or
// streamed.
struct Recording
{
    int64_t numFrames;
    double sampleRate;
    int64_t loopStart, loopEnd;
};

Recording recordingOf (const SampleBuffer& sample)
{
    return { sample.numFrames(), sample.sampleRate, sample.loopStart, sample.loopEnd };
}

Recording recordingOf (const SampleStream& stream)
{
    const auto& facts = stream.sourceFacts();
    return { facts.numFrames, facts.sampleRate, facts.loopStart, facts.loopEnd };
}

int chosenLoopMode (const SfzRegionDef& definition, const Recording& sample)
{
    if (definition.loopMode < 0)
        return sample.loopStart >= 0 && sample.loopStart < sample.loopEnd ? (int) LoopMode::continuous : 0;
    return definition.loopMode;
}

// "count" plays the whole window so many times: a loop over all of it,
// whose passes the voice counts. Once needs no loop.
bool applyCountedLoop (const SfzRegionDef& definition, Region& region)
{
    const auto count = definition.region.sfz().count;
    if (count <= 0)
        return false;
    if (count > 1 && region.length >= 2)
    {
        region.loopEnd = region.length;
        region.loopMode = (uint8_t) LoopMode::continuous;
    }
    return true;
}

void applyLoop (const SfzRegionDef& definition, const Recording& sample, int64_t first, Region& region)
{
    region.loopStart = 0;
    region.loopEnd = 0;
    region.loopMode = 0;

    if (applyCountedLoop (definition, region))
        return;

    const int mode = chosenLoopMode (definition, sample);
    if (mode == 0)
        return;

    const int64_t start = (definition.loopStart >= 0 ? definition.loopStart : sample.loopStart) - first;
    const int64_t end = (definition.loopEnd >= 0 ? definition.loopEnd : sample.loopEnd) - first + 1;

    if (start < 0 || end - start < 2 || end > region.length)
        return;

    region.loopStart = (int32_t) start;
    region.loopEnd = (int32_t) end;
    region.loopMode = (uint8_t) mode;
}
} // namespace

Region regionFromDefinition (const SfzRegionDef& definition, const SampleBuffer& sample, int channel)
{
    const auto facts = recordingOf (sample);
    const auto window = frameWindow (definition, facts.numFrames);

    Region region = definition.region;
    region.samples = sample.channel (channel) + window.first;
    region.length = (int32_t) (window.last - window.first + 1);
    region.sampleRate = facts.sampleRate;
    applyLoop (definition, facts, window.first, region);
    return region;
}

namespace
{
// The same from a streamed recording: the region reads the stream from the
// window's first frame; its `samples` point into the head where the window
// starts inside it.
Region regionFromDefinition (const SfzRegionDef& definition, SampleStream& stream, int channel)
{
    const auto facts = recordingOf (stream);
    const auto window = frameWindow (definition, facts.numFrames);

    Region region = definition.region;
    region.stream = &stream;
    region.streamChannel = (uint8_t) channel;
    region.streamFirst = (int32_t) window.first;
    region.samples = stream.headChannel (channel) + std::min<int64_t> (window.first, stream.headLength() - 1);
    region.length = (int32_t) (window.last - window.first + 1);
    region.sampleRate = facts.sampleRate;
    applyLoop (definition, facts, window.first, region);
    return region;
}

template <typename Source>
void appendRegions (const SfzRegionDef& definition, Source& sample, int numChannels, uint32_t stereoPair, RegionList& regions)
{
    if (numChannels < 2)
    {
        regions.push_back (regionFromDefinition (definition, sample, 0));
        return;
    }

    // Each channel at its own side; the region's pan then places the pair.
    auto left = regionFromDefinition (definition, sample, 0);
    left.stereoChannel = StereoChannel::left;
    left.stereoPair = stereoPair;
    left.channelPan = -50.0f;

    auto right = regionFromDefinition (definition, sample, 1);
    right.stereoChannel = StereoChannel::right;
    right.stereoPair = stereoPair;
    right.channelPan = 50.0f;

    regions.push_back (left);
    regions.push_back (right);
}
} // namespace

bool buildSfzInstrument (SfzInstrumentStore& store, int index)
{
    if (index < 0 || index >= store.numInstruments())
        return false;

    const std::lock_guard<std::mutex> lock (store.buildLock);
    if (store.builtList (index) != nullptr)
        return false;

    const auto& definitions = store.definitions[(size_t) index];
    const bool streamed = SampleStreamCache::instance().shouldStream (sampleBytes (definitions));

    if (streamed)
        loadStreams (store, definitions);

    RegionList regions;
    uint32_t stereoPairs = 0;
    for (const auto& definition : definitions)
    {
        if (streamed)
        {
            if (auto* stream = store.streams[definition.samplePath].get())
                appendRegions (definition, *stream, stream->numChannels(), ++stereoPairs, regions);
            continue;
        }

        const auto* sample = cachedSample (store, definition.samplePath);
        if (sample != nullptr && ! sample->samples.empty())
            appendRegions (definition, *sample, sample->numChannels, ++stereoPairs, regions);
    }

    return store.publish (index, std::move (regions));
}
} // namespace quenvar
