#pragma once

#include "InstallSandbox.h"
#include "download/BankInstaller.h"
#include "support/ZipWriter.h"

#include <vector>

namespace quenvar::test
{
inline const juce::String bankName = "Norvane Orquesta";
inline const juce::String digest = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

// The catalogue entry a download hands over with its archive.
juce::var catalogueEntry();

// What one installation did: its result and every progress report.
struct InstallRun
{
    InstallResult result;
    std::vector<double> progress;
};

// Writes the archive as the bank's part file and installs it.
InstallRun installArchive (const InstallSandbox& box,
                           const juce::MemoryBlock& archive,
                           const StopQuery& shouldStop = nullptr,
                           const juce::String& folderName = bankName,
                           const ProgressSink& alsoReport = nullptr);

// Items for an archive, from relative path to content.
std::vector<ZipItem> itemsOf (const FileMap& files, const std::string& prefix = {});
} // namespace quenvar::test
