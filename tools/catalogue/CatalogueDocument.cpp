/*
 * Builds the catalogue JSON for one bank archive. describeArchive must run first: it records the
 * archive's byte count and lowercase SHA-256 hex. toJson writes these with id, version, url and
 * folder name as the single entry of the "bancos" array. writeTo saves the result with "\n" line
 * ends.
 */
#include "CatalogueDocument.h"

#include <juce_cryptography/juce_cryptography.h>

namespace quenvar::catalogue
{
bool CatalogueDocument::describeArchive (const juce::File& archive)
{
    juce::FileInputStream in (archive);
    if (! in.openedOk())
        return false;

    bytes = in.getTotalLength();
    sha256 = juce::SHA256 (in).toHexString().toLowerCase();
    // An empty archive counts as failure, just like one that cannot be opened.
    return bytes > 0;
}

juce::String CatalogueDocument::toJson() const
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("id", id);
    entry->setProperty ("version", version);
    entry->setProperty ("url", url);
    entry->setProperty ("carpeta", folderName);
    entry->setProperty ("sha256", sha256);
    entry->setProperty ("bytes", bytes);

    auto* root = new juce::DynamicObject();
    root->setProperty ("bancos", juce::Array<juce::var> { juce::var (entry) });
    return juce::JSON::toString (juce::var (root)) + "\n";
}

bool CatalogueDocument::writeTo (const juce::File& target, juce::String& error) const
{
    // Plain line ends: the file is meant for web servers and diff tools,
    // and JSON does not care.
    if (! target.replaceWithText (toJson(), false, false, "\n"))
    {
        error = "cannot write " + target.getFullPathName();
        return false;
    }
    return true;
}
} // namespace quenvar::catalogue
