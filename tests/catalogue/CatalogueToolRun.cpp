#include "CatalogueToolRun.h"

#include "support/WavWriter.h"

namespace quenvar::test
{
namespace
{
std::string bytesOf (const juce::MemoryBlock& data)
{
    return { static_cast<const char*> (data.getData()), data.getSize() };
}
} // namespace

ToolRun runCatalogueTool (const juce::StringArray& args, const juce::File& workFolder)
{
    workFolder.createDirectory();
    const auto errFile = workFolder.getParentDirectory().getNonexistentChildFile ("stderr", ".txt");
    auto command = juce::String ("cd ") + workFolder.getFullPathName().quoted() + " && " + juce::String (VELMORA_CATALOGUE_PATH).quoted();
    for (const auto& arg : args)
        command << " " << arg.quoted ('\'');
    command << " 2>" << errFile.getFullPathName().quoted();

    juce::ChildProcess process;
    ToolRun result;
    if (! process.start (juce::StringArray { "/bin/sh", "-c", command }))
        return result;
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    result.exitCode = (int) process.getExitCode();
    result.errors = errFile.loadFileAsString();
    errFile.deleteFile();
    return result;
}

FileContents filesBelow (const juce::File& folder)
{
    FileContents files;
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
