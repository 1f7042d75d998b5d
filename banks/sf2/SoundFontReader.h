#pragma once

#include "banks/model/BankError.h"
#include "banks/model/SF2File.h"

#include <juce_core/juce_core.h>

namespace quenvar
{
// Reads a SoundFont 2 file into `bank`: its whole file becomes the bank's
// fileData, and every region of every preset points into the file's sample
// chunk in place. Sets presets, presetRegions (one list per preset, possibly
// empty) and path, and returns true.
//
// On failure returns false with the reason in `error` (one of the SoundFont
// codes; none after a success); the bank is then left as it was and should
// be discarded. Records that are merely out of range
// (presets, instruments, zones, sample windows) are skipped, never read past.
// SoundFont 3 files (Ogg Vorbis samples) are read the same way, except that
// their samples are decoded once into the bank's fileData, which then holds
// those frames instead of the file.
bool readSoundFont (SF2File& bank, const juce::File& file, BankError& error);

// The same read from bytes already in memory, which the bank takes over on
// success. `path` becomes the bank's path.
bool readSoundFont (SF2File& bank, juce::MemoryBlock fileBytes, const juce::String& path, BankError& error);
} // namespace quenvar
