#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <string>
#include <string_view>

namespace quenvar
{
// The absolute sample paths of one SFZ parse, by the text that names them.
// An instrument names the same few files from many regions, and includes
// repeat whole blocks of regions; a path resolved through juce::File costs
// several allocations, a path found here none.
class SfzSamplePaths
{
public:
    // Relative paths are taken relative to folder.
    explicit SfzSamplePaths (juce::File sampleFolder) :
        folder (std::move (sampleFolder))
    {
    }

    // Without a folder until told the main file.
    SfzSamplePaths() = default;

    // Takes relative paths relative to the folder of mainFile. The paths
    // found stay while it is the same folder's: a caller parsing many texts
    // of one file name (the fuzz target) resolves each name once.
    void useFolderOf (const juce::File& mainFile);

    // The full path of the file "default_path" followed by "sample" names
    // (see sfz::childFile).
    const juce::String& pathOf (std::string_view defaultPath, std::string_view sample);

private:
    // Past this many names the paths are forgotten, so that a long run of
    // parses keeps a bounded number.
    static constexpr size_t mostKept = 4096;

    juce::File folder;
    juce::File lastMainFile;
    std::map<std::string, juce::String, std::less<>> paths;
    std::string name;
};
} // namespace quenvar
