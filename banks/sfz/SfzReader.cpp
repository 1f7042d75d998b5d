#include "banks/sfz/SfzReader.h"

#include "banks/sfz/SfzControllerOpcodes.h"
#include "banks/model/SfzCurves.h"
#include "banks/sfz/SfzOpcodes.h"
#include "banks/sfz/SfzPreprocessor.h"
#include "banks/sfz/SfzRegionBuilder.h"
#include "banks/sfz/SfzTokenizer.h"

namespace quenvar
{
namespace
{
bool namesACurveOf (const Region& region, const SfzCurves& curves)
{
    const auto& controllers = region.controllers();
    for (int i = 0; i < controllers.numControllerAmounts; ++i)
        if (curves.find (controllers.controllerAmounts[(size_t) i].curve) != nullptr)
            return true;
    return false;
}

// <curve> headers usually come after the regions that use them, so the
// curves are handed to the regions once the whole text is read.
void shareCurves (SfzCurves curves, std::vector<SfzRegionDef>& definitions)
{
    if (curves.empty())
        return;
    const auto shared = std::make_shared<const SfzCurves> (std::move (curves));
    for (auto& definition : definitions)
        if (namesACurveOf (definition.region, *shared))
        {
            auto extras = definition.region.sfz();
            extras.curves = shared;
            definition.region.setSfz (std::move (extras));
        }
}

// At most one region per "<region>" written so, so that the definitions
// are not moved as they are added; other spellings are rare. A text of
// nothing but headers must not reserve room for regions it never gives, so
// the room reserved stops at what a large instrument needs; past it the
// list grows as usual.
size_t likelyRegions (const std::string& text)
{
    constexpr std::string_view header = "<region>";
    constexpr size_t mostReserved = 1024;
    size_t count = 0;
    for (auto found = text.find (header); found != std::string::npos && count < mostReserved; found = text.find (header, found + header.size()))
        ++count;
    return count;
}
} // namespace

// What the tokenizer's regions become, in the workspace's room. The
// callbacks capture one pointer to it, which std::function holds without
// allocating.
struct SfzParse
{
    SfzParseWorkspace& room;
    SfzOpcodeUsage* usage;
    SfzCurves curves;

    void add (const SfzHeaderLevels& levels)
    {
        room.regionOpcodes.read (levels);
        auto definition = buildSfzRegion (room.regionOpcodes, sfz::noteOffset (levels.control), room.samplePaths, room.sharedExtras);
        if (! definition)
            return;
        sfz::readControllerOpcodes (levels, definition->region, room.controllerOpcodes);
        room.definitions.push_back (std::move (*definition));
        if (usage != nullptr)
            usage->count (levels);
    }

    // The regions made, left in the workspace.
    std::vector<SfzRegionDef>& run (const juce::File& file, SfzFileSource& source, size_t workLimit)
    {
        room.definitions.clear();
        room.sharedExtras.restart();
        room.samplePaths.useFolderOf (file);
        room.preprocessor.restart (source, workLimit);
        room.preprocessor.preprocess (file, room.text);

        room.definitions.reserve (likelyRegions (room.text));
        tokenizeSfz (
            room.text,
            room.levels,
            room.curve,
            [parse = this] (const SfzHeaderLevels& levels)
            { parse->add (levels); },
            [parse = this] (const SfzOpcodeList& header)
            { parse->curves.add (header); });

        shareCurves (std::move (curves), room.definitions);
        // What the parse made beyond room and regions goes now, within the
        // parse: the fuzzer takes what an input leaves allocated for a leak.
        room.preprocessor.finish();
        room.samplePaths.forget();
        room.sharedExtras.restart();
        return room.definitions;
    }
};

namespace
{
std::vector<SfzRegionDef> parse (const juce::File& file, SfzFileSource& source, size_t workLimit, SfzOpcodeUsage* usage)
{
    SfzParseWorkspace workspace;
    return std::move (SfzParse { workspace, usage, {} }.run (file, source, workLimit));
}
} // namespace

std::vector<SfzRegionDef> parseSfzFile (const juce::File& file)
{
    SfzDiskFiles disk;
    return parse (file, disk, SfzPreprocessor::maximumWork, nullptr);
}

std::vector<SfzRegionDef> parseSfzFile (const juce::File& file, SfzFileSource& source, size_t workLimit)
{
    return parse (file, source, workLimit, nullptr);
}

const std::vector<SfzRegionDef>& parseSfzFile (const juce::File& file, SfzFileSource& source, size_t workLimit, SfzParseWorkspace& workspace)
{
    return SfzParse { workspace, nullptr, {} }.run (file, source, workLimit);
}

std::vector<SfzRegionDef> parseSfzFile (const juce::File& file, SfzOpcodeUsage& usage)
{
    SfzDiskFiles disk;
    return parse (file, disk, SfzPreprocessor::maximumWork, &usage);
}
} // namespace quenvar
