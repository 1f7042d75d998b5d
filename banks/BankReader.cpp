#include "BankReader.h"

#include "banks/sfz/SfzReader.h"
#include "banks/sf2/SoundFontReader.h"
#include "banks/sf2/SoundFontStreaming.h"
#include "banks/stream/SampleStreamCache.h"

#include <algorithm>

namespace quenvar
{
namespace
{
bool hasSfzExtension (const juce::File& file)
{
    return file.getFileExtension().equalsIgnoreCase (".sfz");
}

// A big SoundFont streams its samples; a small one, or one streaming cannot
// read, is held whole.
std::shared_ptr<SF2File> readSoundFontBank (const juce::File& file, BankError& error)
{
    if (SampleStreamCache::instance().shouldStream (file.getSize()))
    {
        auto streamed = std::make_shared<SF2File>();
        if (readStreamedSoundFont (*streamed, file, error))
            return streamed;
        if (error != BankError::none)
            return nullptr;
    }

    auto bank = std::make_shared<SF2File>();
    if (! readSoundFont (*bank, file, error))
        return nullptr;
    return bank;
}

// Parses every file in list order; a file without any region gets no entry,
// so the instruments after it move up.
std::shared_ptr<SF2File> readSfzBank (const std::vector<juce::File>& files,
                                      const juce::File& bankFolder,
                                      const juce::File& fileOrFolder,
                                      BankError& error)
{
    auto bank = std::make_shared<SF2File>();
    std::vector<std::vector<SfzRegionDef>> definitions;

    for (const auto& file : files)
    {
        auto regions = parseSfzFile (file);
        if (regions.empty())
            continue;

        const int index = (int) bank->presets.size();
        bank->presets.push_back ({ sfzInstrumentName (file, bankFolder), index / 128, index % 128 });
        definitions.push_back (std::move (regions));
    }

    if (definitions.empty())
    {
        error = BankError::noPlayableRegion;
        return nullptr;
    }

    // The store starts with every instrument unbuilt, before the bank is
    // visible to any other thread.
    bank->sfz = std::make_unique<SfzInstrumentStore> (std::move (definitions));
    bank->noteRules = NoteRules::sfz();
    bank->path = fileOrFolder.getFullPathName();
    return bank;
}
} // namespace

std::shared_ptr<SF2File> readBank (const juce::File& fileOrFolder, BankError& error)
{
    error = BankError::none;

    if (fileOrFolder.isDirectory())
    {
        const auto files = listSfzFiles (fileOrFolder);
        if (files.empty())
        {
            error = BankError::folderWithoutSfz;
            return nullptr;
        }
        return readSfzBank (files, fileOrFolder, fileOrFolder, error);
    }

    if (hasSfzExtension (fileOrFolder))
        return readSfzBank ({ fileOrFolder }, fileOrFolder.getParentDirectory(), fileOrFolder, error);

    return readSoundFontBank (fileOrFolder, error);
}

juce::File bankFolderOf (const juce::File& fileOrFolder)
{
    return fileOrFolder.isDirectory() ? fileOrFolder : fileOrFolder.getParentDirectory();
}

std::vector<juce::File> listSfzFiles (const juce::File& folder)
{
    std::vector<std::pair<juce::String, juce::File>> found;

    // A link back up the tree must not send the search round in circles.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::noCycles))
        if (hasSfzExtension (entry.getFile()))
            found.emplace_back (entry.getFile().getRelativePathFrom (folder), entry.getFile());

    // Names equal but for case are ordered exactly, so the order never
    // depends on how the folder happens to be listed.
    std::sort (found.begin(), found.end(), [] (const auto& a, const auto& b)
               {
                   const int order = a.first.compareIgnoreCase (b.first);
                   return order != 0 ? order < 0 : a.first < b.first; });

    std::vector<juce::File> files;
    files.reserve (found.size());
    for (auto& item : found)
        files.push_back (std::move (item.second));
    return files;
}

juce::String sfzInstrumentName (const juce::File& sfzFile, const juce::File& bankFolder)
{
    const auto relative = sfzFile.getRelativePathFrom (bankFolder).replaceCharacter ('\\', '/');
    return relative.containsChar ('.') ? relative.upToLastOccurrenceOf (".", false, false) : relative;
}
} // namespace quenvar
