#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace quenvar
{
// Where the instrument's banks are, decided in one place: the banks folder
// the downloader installs into (BanksFolder.h) and the folders searched
// besides it (BankSearchFolders.h). A library reads the user's folders from
// the environment when it is made, so one is made where it is asked.
class BankLibrary
{
public:
    BankLibrary();

    // Finishes or rolls back, in the banks folder, the installations a crash
    // cut short (InstallRecovery.h); skipped while another instance is
    // downloading into it. Done at start-up, before a bank is looked for.
    void recoverBanksFolder() const;

    // The downloaded bank offered first (InstalledBanks.h), or the empty file.
    juce::File findInstalledBank() const;

    // The bank to open when nothing else names one: installedBankFolder when
    // it is a folder (the caller's, empty when there is none); else a file
    // named "Sonatina_Symphonic_Orchestra.sf2" in the first search folder
    // holding one, then any ".sf2" (extension in any case) in the first
    // search folder holding one; then the same two in the named folders.
    // Returns a folder or .sf2 file to load, or the empty file.
    juce::File findDefaultBank (const juce::File& installedBankFolder) const;

    // Where a bank saved at a path that is gone may be now: a file or folder
    // of the same name in the banks folder, in one of the search folders or
    // in one of the named folders, the first found in that order. The empty
    // file when there is none.
    juce::File findMovedBank (const juce::String& savedPath) const;

    // The last part of a saved bank path, whichever system wrote it: a
    // project saved on Windows names its bank with backslashes.
    static juce::String savedBankName (const juce::String& savedPath);

    // The folders searched after the banks folder, in search order, and then
    // their "Velmora" and "Quenvar" folders (BankSearchFolders.h).
    const std::vector<juce::File>& searchFolders() const { return folders; }
    const std::vector<juce::File>& namedFolders() const { return named; }

private:
    juce::File banksFolder;
    std::vector<juce::File> folders;
    std::vector<juce::File> named;
};
} // namespace quenvar
