#pragma once

#include <juce_core/juce_core.h>

namespace quenvar::catalogue
{
// The catalogue ("bancos.json") that offers one bank archive to the
// instrument's download button: a "bancos" array whose single entry names
// the archive's address, the folder the bank is installed into, the
// archive's SHA-256 and exact size, and an id and version that the
// installation marker records.
struct CatalogueDocument
{
    juce::String id;
    juce::String version;
    juce::String url;
    juce::String folderName;
    juce::String sha256; // lower-case hexadecimal
    juce::int64 bytes = 0;

    // Fills `sha256` and `bytes` from the archive as written. Returns false
    // when it cannot be read.
    bool describeArchive (const juce::File& archive);

    juce::String toJson() const;

    // Writes the JSON text, replacing the file as a whole. On failure
    // returns false with a one-line English message.
    bool writeTo (const juce::File& target, juce::String& error) const;
};
} // namespace quenvar::catalogue
