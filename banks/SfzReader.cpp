#include "SfzReader.h"

#include "SfzOpcodes.h"
#include "SfzPreprocessor.h"
#include "SfzRegionBuilder.h"
#include "SfzTokenizer.h"

namespace quenvar
{
std::vector<SfzRegionDef> parseSfzFile (const juce::File& file)
{
    SfzDiskFiles disk;
    return parseSfzFile (file, disk);
}

std::vector<SfzRegionDef> parseSfzFile (const juce::File& file, SfzFileSource& source, size_t workLimit)
{
    SfzPreprocessor preprocessor (source, workLimit);
    const auto text = preprocessor.preprocess (file);
    const auto sampleFolder = file.getParentDirectory();

    std::vector<SfzRegionDef> definitions;
    tokenizeSfz (text, [&] (const SfzHeaderLevels& levels)
                 {
                     if (auto definition = buildSfzRegion (sfz::RegionOpcodes (levels), sfz::noteOffset (levels.control), sampleFolder))
                         definitions.push_back (std::move (*definition));
                 });
    return definitions;
}
} // namespace quenvar
