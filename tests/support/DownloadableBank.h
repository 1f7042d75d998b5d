#pragma once

#include <juce_core/juce_core.h>

namespace quenvar::test
{
// The maker's bank as the catalogue serves it: a ZIP archive of the SFZ
// folder "Norvane Orquesta" with two instruments, "Tutti" and "Cuerdas",
// sharing one short sine recording.
juce::MemoryBlock playableBankArchive();

// A catalogue naming one bank: the archive at `archiveUrl`, unpacked into
// "Norvane Orquesta", with the archive's true digest and size.
juce::String catalogueFor (const juce::String& archiveUrl, const juce::MemoryBlock& archive);
} // namespace quenvar::test
