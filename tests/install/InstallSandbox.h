#pragma once

#include "download/BankPaths.h"
#include "support/TemporaryHome.h"

#include <juce_core/juce_core.h>

#include <map>
#include <set>
#include <string>

namespace quenvar::test
{
// A temporary home whose banks folder the installation tests fill, with a
// folder "outside" beside it that hostile archives try to reach.
class InstallSandbox
{
public:
    InstallSandbox();
    ~InstallSandbox();

    juce::File root() const { return home.home(); }
    juce::File banks() const { return banksFolder; }
    juce::File outside() const { return root().getChildFile ("outside"); }
    BankPaths paths (const juce::String& folderName = "Norvane Orquesta") const;

    // Every file, folder and link below the root, with file sizes and link
    // targets; links are not followed.
    std::set<juce::String> snapshot() const;

private:
    TemporaryHome home;
    juce::File banksFolder;
};

using FileMap = std::map<std::string, std::string>;

// Writes files (relative path to content) below a folder, creating folders.
void writeFiles (const juce::File& folder, const FileMap& files);

// Every regular file below a folder, as relative path to content.
FileMap readFiles (const juce::File& folder);

// A chain of folders below `parent` whose full path runs past the system's
// path length limit. Path-based calls (the framework's among them) cannot
// reach its bottom, so they cannot delete it either.
void makeFolderBeyondPathLimit (const juce::File& parent);

// Removes a tree however deep, working relative to open folders.
void removeTree (const juce::File& folder);
} // namespace quenvar::test
