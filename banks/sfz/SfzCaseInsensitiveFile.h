#pragma once

#include <juce_core/juce_core.h>

namespace quenvar::sfz
{
// The file a sample path names, found as Windows would find it: when no
// file has exactly that path, each folder and file name of it missing on
// disk is matched against the names beside it regardless of letter case
// (banks made on Windows often spell a sample "Piano_C4.WAV" for the file
// "piano_c4.wav"). Among several names that differ only in case the first
// in sorted order is taken, so the choice never depends on the order the
// disk lists them. Returns the path unchanged when nothing matches, or
// when it exists as written.
juce::File fileIgnoringCase (const juce::File& file);
} // namespace quenvar::sfz
