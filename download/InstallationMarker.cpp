/*
 * Writes and detects the file that marks a folder as a completely installed bank. Recovery and
 * bank lookup test only whether that file exists, never what it contains.
 */
#include "InstallationMarker.h"

#include "BankPaths.h"

namespace quenvar
{
juce::String installationMarkerText (const juce::var& catalogueEntry,
                                     const juce::String& verifiedDigest,
                                     juce::Time installedAt)
{
    // A DynamicObject keeps its properties in insertion order, which is the
    // order the marker is written in.
    auto* marker = new juce::DynamicObject();
    // getProperty with a void default turns a missing id or version into JSON null.
    marker->setProperty ("id", catalogueEntry.getProperty ("id", juce::var()));
    marker->setProperty ("version", catalogueEntry.getProperty ("version", juce::var()));
    marker->setProperty ("sha256", verifiedDigest);
    marker->setProperty ("instalado", installedAt.toISO8601 (true));
    return juce::JSON::toString (juce::var (marker));
}

bool writeInstallationMarker (const juce::File& bankFolder,
                              const juce::var& catalogueEntry,
                              const juce::String& verifiedDigest,
                              juce::Time installedAt)
{
    const auto text = installationMarkerText (catalogueEntry, verifiedDigest, installedAt);
    // The two false arguments select plain UTF-8 without a byte-order mark. The CR LF ending
    // replaces each line break of the JSON text.
    return bankFolder.getChildFile (installationMarkerName).replaceWithText (text, false, false, "\r\n");
}

bool isInstalledBankFolder (const juce::File& folder)
{
    return folder.getChildFile (installationMarkerName).existsAsFile();
}
} // namespace quenvar
