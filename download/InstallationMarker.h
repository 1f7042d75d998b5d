#pragma once

#include <juce_core/juce_core.h>

namespace quenvar
{
// The text of an installation marker: a JSON object with, in this order,
// "id" and "version" copied from the catalogue entry (null when missing),
// "sha256" (the verified digest) and "instalado" (the local time of
// installation in ISO 8601 with its UTC offset).
juce::String installationMarkerText (const juce::var& catalogueEntry,
                                     const juce::String& verifiedDigest,
                                     juce::Time installedAt);

// Writes the marker into the bank folder as UTF-8 without a byte-order mark
// and with CR LF line ends, replacing any earlier one. Returns false when it
// could not be written.
bool writeInstallationMarker (const juce::File& bankFolder,
                              const juce::var& catalogueEntry,
                              const juce::String& verifiedDigest,
                              juce::Time installedAt);

// True when the folder carries a marker file (a folder of that name does not
// count): only then is it an installed bank.
bool isInstalledBankFolder (const juce::File& folder);
} // namespace quenvar
