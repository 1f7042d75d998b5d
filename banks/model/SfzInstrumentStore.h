#pragma once

#include "banks/model/Region.h"
#include "banks/model/SampleBuffer.h"
#include "banks/model/SfzRegionDef.h"
#include "banks/stream/SampleStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace quenvar
{
// The SFZ side of a bank. Instruments are built lazily, because building one
// decodes all of its sample files; a built instrument's region list is
// published once through an atomic pointer and never changes afterwards.
class SfzInstrumentStore
{
public:
    explicit SfzInstrumentStore (std::vector<std::vector<SfzRegionDef>> definitionsToKeep);

    int numInstruments() const { return (int) definitions.size(); }

    // The published list of an instrument, or null while it is not built.
    // Lock-free; safe on the audio thread.
    const RegionList* builtList (int index) const;

    // Publishes the finished list of an instrument, once. The caller holds
    // buildLock. Returns false (and keeps nothing) if it was already built.
    bool publish (int index, RegionList regions);

    std::vector<std::vector<SfzRegionDef>> definitions;
    std::unique_ptr<std::atomic<const RegionList*>[]> builtRegions;
    std::mutex buildLock;
    std::vector<std::unique_ptr<RegionList>> ownedRegionLists;
    std::map<juce::String, std::unique_ptr<SampleBuffer>> sampleCache;
    // The sample files of instruments big enough to stream, by path: heads
    // in memory, shared through the process's cache. Null for a file that
    // could not be read.
    std::map<juce::String, std::shared_ptr<SampleStream>> streams;
    juce::AudioFormatManager formatManager;

    JUCE_DECLARE_NON_COPYABLE (SfzInstrumentStore)
};
} // namespace quenvar
