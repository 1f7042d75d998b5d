#pragma once

#include <juce_core/juce_core.h>

namespace quenvar::catalogue
{
// The files of one bank folder and the ZIP archive made from them.
class BankArchive
{
public:
    // Lists every file below `bankFolder` in a stable order (by relative
    // path), leaving out hidden files and folders: version-control folders,
    // desktop litter and an installation marker are not part of a bank.
    explicit BankArchive (const juce::File& bankFolder);

    const juce::Array<juce::File>& getFiles() const { return files; }

    // How many of the files the instrument can open as banks.
    int countSoundFonts() const;
    int countSfzFiles() const;

    // Writes the archive to `target` with every file stored below
    // `topFolder`, the name the bank's folder gets when it is installed.
    // Symbolic links are stored as the files they point to, so the archive
    // carries the data wherever it is unpacked. On failure returns false
    // with a one-line English message and leaves `target` as it was.
    bool writeTo (const juce::File& target, const juce::String& topFolder, juce::String& error) const;

private:
    juce::File folder;
    juce::Array<juce::File> files;

    int countWithExtension (const char* extension) const;
    bool checkFiles (juce::String& error) const;
};
} // namespace quenvar::catalogue
