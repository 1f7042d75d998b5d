#pragma once

#include "BankInstaller.h"

namespace quenvar
{
// The SHA-256 of a file as 64 lower-case hexadecimal digits, read in pieces
// so that a stop request ends the reading at once; the digest of a reading
// cut short is meaningless, so the caller asks `shouldStop` again before
// using it. A bank archive runs to gigabytes, and hashing it whole would hold
// up a cancel or the host's shutdown for seconds.
juce::String sha256OfFile (const juce::File& file, const StopQuery& shouldStop);
} // namespace quenvar
