#include "banks/sfz/SfzSamplePaths.h"

#include "banks/sfz/SfzText.h"

namespace quenvar
{
void SfzSamplePaths::useFolderOf (const juce::File& mainFile)
{
    if (sfz::samePath (mainFile, lastMainFile))
        return;
    lastMainFile = mainFile;
    folder = mainFile.getParentDirectory();
    forget();
}

const juce::String& SfzSamplePaths::pathOf (std::string_view defaultPath, std::string_view sample)
{
    name.assign (defaultPath);
    name += sample;

    const auto found = paths.find (name);
    if (found != paths.end())
        return found->second;
    return paths.emplace (name, sfz::childFile (folder, name).getFullPathName()).first->second;
}
} // namespace quenvar
