#include "SfzReader.h"

#include "SfzControllerOpcodes.h"
#include "SfzOpcodes.h"
#include "SfzPreprocessor.h"
#include "SfzRegionBuilder.h"
#include "SfzTokenizer.h"

namespace quenvar
{
std::vector<SfzRegionDef> parseSfzFile (const juce::File& file)
{
    SfzPreprocessor preprocessor;
    const auto text = preprocessor.preprocess (file);
    const auto sampleFolder = file.getParentDirectory();

    std::vector<SfzRegionDef> definitions;
    tokenizeSfz (text, [&] (const SfzHeaderLevels& levels)
                 {
                     if (auto definition = buildSfzRegion (sfz::RegionOpcodes (levels), sfz::noteOffset (levels.control), sampleFolder))
                     {
                         sfz::readControllerOpcodes (levels, definition->region);
                         definitions.push_back (std::move (*definition));
                     }
                 });
    return definitions;
}
} // namespace quenvar
