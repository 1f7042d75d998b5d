/*
 * Wires the SFZ reader's stages together. The preprocessor turns the file and its includes into
 * one text, and the tokenizer calls back once for each finished region with that region's header
 * levels. Each set of levels is built into a region definition, which then gets its controller
 * opcodes. The public overloads differ only in where files are read from, the work limit, and
 * whether opcode usage is counted.
 */
#include "SfzReader.h"

#include "SfzControllerOpcodes.h"
#include "SfzOpcodes.h"
#include "SfzPreprocessor.h"
#include "SfzRegionBuilder.h"
#include "SfzTokenizer.h"

namespace quenvar
{
namespace
{
std::vector<SfzRegionDef> parse (const juce::File& file, SfzFileSource& source, size_t workLimit, SfzOpcodeUsage* usage)
{
    SfzPreprocessor preprocessor (source, workLimit);
    const auto text = preprocessor.preprocess (file);
    // Samples are resolved against the main file's folder, also for regions that come from
    // included files.
    const auto sampleFolder = file.getParentDirectory();

    std::vector<SfzRegionDef> definitions;
    tokenizeSfz (text, [&] (const SfzHeaderLevels& levels)
                 {
                     // Levels that build no region are dropped, so only kept regions are counted
                     // into usage.
                     if (auto definition = buildSfzRegion (sfz::RegionOpcodes (levels), sfz::noteOffset (levels.control), sampleFolder))
                     {
                         sfz::readControllerOpcodes (levels, definition->region);
                         definitions.push_back (std::move (*definition));
                         if (usage != nullptr)
                             usage->count (levels);
                     }
                 });
    return definitions;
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

std::vector<SfzRegionDef> parseSfzFile (const juce::File& file, SfzOpcodeUsage& usage)
{
    SfzDiskFiles disk;
    return parse (file, disk, SfzPreprocessor::maximumWork, &usage);
}
} // namespace quenvar
