#pragma once

#include <juce_core/juce_core.h>

namespace quenvar
{
// The bank the sound catalogue offers: its first "bancos" entry, read and
// checked. Everything else in the catalogue is ignored.
struct CatalogueEntry
{
    juce::String url;        // address of the ZIP archive, fetched as is
    juce::String folderName; // "carpeta" made a legal, plain file name
    juce::String sha256;     // lower-cased; 64 characters
    juce::int64 bytes = 0;   // exact archive size, greater than zero
    juce::var entry;         // the whole JSON object ("id", "version" kept)
};

// Reads the catalogue text into `bank`. Returns false, leaving `bank` in an
// unspecified state, when the text is not a JSON object, has no non-empty
// "bancos" array, or its first entry is not usable: no "url", no folder
// name, a digest that is not 64 characters long, a size that is not
// positive, or a folder name that would lead outside the banks folder.
bool readCatalogue (const juce::String& text, CatalogueEntry& bank);
} // namespace quenvar
