#include "banks/sfz/SfzSamplePaths.h"

#include "banks/sfz/SfzCaseInsensitiveFile.h"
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
    // Looked up on disk once per name and parse: the exact path when it
    // exists, else the file whose name differs from it only in case.
    const auto file = sfz::fileIgnoringCase (sfz::childFile (folder, name));
    return paths.emplace (name, file.getFullPathName()).first->second;
}
} // namespace quenvar
