#include "InstallRun.h"

namespace quenvar::test
{
juce::var catalogueEntry()
{
    return juce::JSON::parse (R"({ "url": "http://127.0.0.1/norvane.zip", "carpeta": "Norvane Orquesta",
                                   "sha256": "x", "bytes": 1, "id": "norvane-orquesta", "version": "2.1.0" })");
}

InstallRun installArchive (const InstallSandbox& box,
                           const juce::MemoryBlock& archive,
                           const StopQuery& shouldStop,
                           const juce::String& folderName,
                           const ProgressSink& alsoReport)
{
    // The part file keeps the usual bank's name whatever folder name the
    // test hands over, so that odd names cannot place it oddly.
    const auto partFile = box.paths().partFile;
    writeArchive (partFile, archive);

    InstallRun run;
    const ProgressSink record = [&] (double fraction)
    {
        run.progress.push_back (fraction);
        if (alsoReport != nullptr)
            alsoReport (fraction);
    };
    run.result = installBank (box.banks(), partFile, folderName, digest, catalogueEntry(), record, shouldStop);
    return run;
}

std::vector<ZipItem> itemsOf (const FileMap& files, const std::string& prefix)
{
    std::vector<ZipItem> items;
    for (const auto& [path, content] : files)
        items.push_back ({ prefix + path, content });
    return items;
}
} // namespace quenvar::test
