#include "banks/sfz/SfzInstrumentBuilder.h"

#include "banks/sfz/SfzSampleDecoder.h"

#include <algorithm>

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
int chosenLoopMode (const SfzRegionDef& definition, const SampleBuffer& sample)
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

void applyLoop (const SfzRegionDef& definition, const SampleBuffer& sample, int64_t first, Region& region)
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
    const auto window = frameWindow (definition, sample.numFrames());

    Region region = definition.region;
    region.samples = sample.channel (channel) + window.first;
    region.length = (int32_t) (window.last - window.first + 1);
    region.sampleRate = sample.sampleRate;
    applyLoop (definition, sample, window.first, region);
    return region;
}

namespace
{
// A stereo sample gives a left and a right region sharing the pair number.
void appendRegions (const SfzRegionDef& definition, const SampleBuffer& sample, uint32_t stereoPair, RegionList& regions)
{
    if (sample.numChannels < 2)
    {
        regions.push_back (regionFromDefinition (definition, sample));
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

    RegionList regions;
    uint32_t stereoPairs = 0;
    for (const auto& definition : store.definitions[(size_t) index])
    {
        const auto* sample = cachedSample (store, definition.samplePath);
        if (sample != nullptr && ! sample->samples.empty())
            appendRegions (definition, *sample, ++stereoPairs, regions);
    }

    return store.publish (index, std::move (regions));
}
} // namespace quenvar
