/*
 * Command-line tool that packs a sound-bank folder into a ZIP archive and writes, beside it, the
 * JSON catalogue that names the archive for download. main either prints help or parses the
 * arguments. run then checks the bank folder and lets BankArchive count and pack its files. It
 * derives the installed folder name, the id and the archive name, writes the archive, reads it
 * back for its digest and size, and writes the catalogue last. Usage errors exit with 2 and other
 * failures with 1, each after one line on standard error.
 */
#include "BankArchive.h"
#include "CatalogueDocument.h"
#include "CatalogueOptions.h"

#include "download/Catalogue.h"
#include "download/PlainFolderName.h"
#include "platform/Environment.h"

#include <iostream>

using namespace quenvar;
using namespace quenvar::catalogue;

namespace
{
constexpr int exitUsage = 2;
constexpr int exitFailure = 1;

const char* const catalogueFileName = "bancos.json";

int failWith (int code, const juce::String& message)
{
    // Only usage errors point to --help; failures from run print their message alone.
    std::cerr << "velmora-catalogue: " << message << (code == exitUsage ? " (see --help)" : "") << std::endl;
    return code;
}

// A name that is safe in any address and on any web server: ASCII letters,
// digits, ".", "_" and "-", never starting with a dot.
juce::String addressSafeName (const juce::String& text)
{
    // Each character outside the kept set adds a "-", and a run of such characters yields only
    // one, so "Piano Ñ 2" gives "Piano-2". Dots and dashes are then trimmed from both ends, and an
    // empty result falls back to "banco".
    juce::String safe;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
        if (keep)
            safe += juce::String::charToString (c);
        else if (! safe.endsWithChar ('-'))
            safe += "-";
    }
    safe = safe.trimCharactersAtStart (".-").trimCharactersAtEnd (".-");
    return safe.isEmpty() ? juce::String ("banco") : safe;
}

// The folder name the download worker will derive from "carpeta": the
// archive's top folder must carry exactly that name, or the installed bank
// ends up one folder too deep.
bool installedFolderName (const juce::File& bankFolder, juce::String& name, juce::String& error)
{
    // The name is the folder's own name made legal as a file name. An empty result, or one that
    // isPlainFolderName rejects, stops the run.
    name = juce::File::createLegalFileName (bankFolder.getFileName());
    if (name.isEmpty() || ! isPlainFolderName (name))
    {
        error = "the bank folder's name cannot name an installed bank: " + bankFolder.getFullPathName();
        return false;
    }
    return true;
}

bool checkBankFolder (const juce::File& bankFolder, juce::String& error)
{
    if (! bankFolder.exists())
        error = "bank folder not found: " + bankFolder.getFullPathName();
    else if (! bankFolder.isDirectory())
        error = "not a folder: " + bankFolder.getFullPathName();
    // Success is read from `error` staying empty, so the caller must pass it in empty.
    return error.isEmpty();
}

bool prepareOutputFolder (const juce::File& outputFolder, const juce::File& bankFolder, juce::String& error)
{
    // The next run would pack the archive into itself.
    if (outputFolder == bankFolder || outputFolder.isAChildOf (bankFolder))
        error = "the output folder must not lie inside the bank folder: " + outputFolder.getFullPathName();
    else if (! outputFolder.createDirectory().wasOk() || ! outputFolder.isDirectory() || ! outputFolder.hasWriteAccess())
        error = "cannot write to output folder " + outputFolder.getFullPathName();
    return error.isEmpty();
}

void warnIfOnlySoundFonts (const BankArchive& bank, const juce::File& bankFolder)
{
    // The instrument opens a downloaded bank's folder as an SFZ bank.
    if (bank.countSfzFiles() == 0)
        std::cerr << "velmora-catalogue: warning: no .sfz file in " << bankFolder.getFullPathName()
                  << "; the instrument opens a downloaded bank's folder as an SFZ bank, so its .sf2 files"
                     " install but must be opened by hand"
                  << std::endl;
}

int run (const CatalogueOptions& options)
{
    juce::String error;
    if (! checkBankFolder (options.bankFolder, error))
        return failWith (exitFailure, error);

    const BankArchive bank (options.bankFolder);
    if (bank.countSoundFonts() + bank.countSfzFiles() == 0)
        return failWith (exitFailure, "no .sf2 or .sfz files in " + options.bankFolder.getFullPathName());

    CatalogueDocument catalogue;
    // The folder name is checked before the output folder is prepared, so a bank with an unusable
    // name leaves no output folder created.
    if (! installedFolderName (options.bankFolder, catalogue.folderName, error))
        return failWith (exitFailure, error);
    if (! prepareOutputFolder (options.outputFolder, options.bankFolder, error))
        return failWith (exitFailure, error);

    // An id given with --id goes into the catalogue as typed. A derived id is the address-safe
    // folder name in lower case, so "Grand Piano" becomes "grand-piano".
    catalogue.id = options.id.isNotEmpty() ? options.id : addressSafeName (catalogue.folderName).toLowerCase();
    catalogue.version = options.version;

    // The version is part of the name, so caches between the server and the
    // user never hand out an older archive under a newer digest.
    const auto archiveName = addressSafeName (catalogue.id) + "-" + addressSafeName (catalogue.version) + ".zip";
    const auto archive = options.outputFolder.getChildFile (archiveName);
    // The parser has already removed trailing "/" from the base address, so exactly one "/"
    // separates it from the archive name.
    catalogue.url = options.baseAddress + "/" + archiveName;

    if (! bank.writeTo (archive, catalogue.folderName, error))
        return failWith (exitFailure, error);
    // The digest and size are read from the archive as written to disk, so they describe the very
    // bytes that will be served.
    if (! catalogue.describeArchive (archive))
        return failWith (exitFailure, "cannot read back " + archive.getFullPathName());

    // This run writes no catalogue when any earlier step fails, so it never names an archive that
    // was not written and measured.
    const auto catalogueFile = options.outputFolder.getChildFile (catalogueFileName);
    if (! catalogue.writeTo (catalogueFile, error))
        return failWith (exitFailure, error);

    warnIfOnlySoundFonts (bank, options.bankFolder);
    std::cout << "archive:   " << archive.getFullPathName() << " (" << catalogue.bytes << " bytes, "
              << bank.getFiles().size() << " files)\n"
              << "catalogue: " << catalogueFile.getFullPathName() << "\n"
              << "Serve " << options.outputFolder.getFullPathName() << " at " << options.baseAddress
              << " and start the instrument with NORVANE_CATALOGO=" << options.baseAddress << "/" << catalogueFileName
              << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const auto args = quenvar::platform::programArguments (argc, argv);

    // Help is searched for anywhere among the arguments before parsing. "-h", which the parser
    // would otherwise collect as a positional, therefore still prints the help and exits with 0.
    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << catalogueUsage() << std::endl;
        return 0;
    }

    CatalogueOptions options;
    juce::String error;
    if (! parseCatalogueOptions (args, options, error))
        return failWith (exitUsage, error);

    return run (options);
}
