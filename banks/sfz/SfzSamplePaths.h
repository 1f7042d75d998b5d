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
    // Without a folder until told the main file.
    SfzSamplePaths() = default;

    // Takes relative paths relative to the folder of mainFile, which a
    // caller parsing many texts of one file name (the fuzz target) finds
    // once.
    void useFolderOf (const juce::File& mainFile);

    // Forgets the paths found, at the end of a parse.
    void forget() noexcept { paths.clear(); }

    // The full path of the file "default_path" followed by "sample" names
    // (see sfz::childFile); when no file has exactly that path, the file
    // whose name differs only in letter case (sfz::fileIgnoringCase).
    const juce::String& pathOf (std::string_view defaultPath, std::string_view sample);

private:
    juce::File folder;
    juce::File lastMainFile;
    std::map<std::string, juce::String, std::less<>> paths;
    std::string name;
};
} // namespace quenvar
