/*
 * Helpers for the catalogue tool's tests. They run the tool as its own process, and they turn a
 * folder tree or a ZIP archive into a map from relative name to bytes, so one equality can compare
 * a bank with its archive. writeChoirBank writes a test bank and returns the map that archive is
 * expected to match.
 */
#include "CatalogueToolRun.h"

#include "support/WavWriter.h"

namespace quenvar::test
{
namespace
{
// The length comes from the block, so content with zero bytes inside it is kept whole.
std::string bytesOf (const juce::MemoryBlock& data)
{
    return { static_cast<const char*> (data.getData()), data.getSize() };
}
} // namespace

ToolRun runCatalogueTool (const juce::StringArray& args, const juce::File& workFolder)
{
    return runTool (VELMORA_CATALOGUE_PATH, args, workFolder);
}

FileContents filesBelow (const juce::File& folder)
{
    FileContents files;
    // Recursive and files only, with hidden files included, which is why writeChoirBank erases
    // them from its result.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        juce::MemoryBlock data;
        entry.getFile().loadFileAsData (data);
        files[entry.getFile().getRelativePathFrom (folder).toStdString()] = bytesOf (data);
    }
    return files;
}

FileContents archiveEntries (const juce::File& archive)
{
    FileContents entries;
    juce::ZipFile zip (archive);
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
        juce::MemoryBlock data;
        if (in != nullptr)
            in->readIntoMemoryBlock (data);
        // An entry that cannot be opened gets a marker instead of its empty data, so it never
        // equals an empty file.
        entries[zip.getEntry (i)->filename.toStdString()] = in != nullptr ? bytesOf (data) : "<unreadable>";
    }
    return entries;
}

FileContents writeChoirBank (const juce::File& folder)
{
    WavWriter wav;
    wav.channels = { sineWave (4410, 440.0, 44100.0) };
    const auto sample = folder.getChildFile ("samples/la.wav");
    sample.getParentDirectory().createDirectory();
    wav.writeTo (sample);

    const auto instrument = folder.getChildFile ("Voces/Soprano.sfz");
    instrument.getParentDirectory().createDirectory();
    instrument.replaceWithText ("<region> sample=../samples/la.wav pitch_keycenter=69\n");
    folder.getChildFile ("mapa.json").replaceWithText ("{ \"porDefecto\": \"Voces/Soprano\" }\n");

    // Not part of the bank: hidden files and folders are left out.
    folder.getChildFile (".notas").replaceWithText ("private");
    folder.getChildFile (".git/config").create();

    auto files = filesBelow (folder);
    files.erase (".notas");
    files.erase (".git/config");
    return files;
}
} // namespace quenvar::test
