#pragma once

#include "banks/model/BankError.h"
#include "banks/model/SF2File.h"

#include <juce_core/juce_core.h>

namespace quenvar
{
// Reads a SoundFont 2 without its sample frames: the presets, instruments
// and zones as readSoundFont reads them, and for every distinct sample
// window the regions play, a stream from the process's sample cache whose
// head is read now and whose body is read from the file while notes play.
// The bank then holds no copy of the file. False (error none) when the file
// is not one this can stream (a SoundFont 3, 24-bit frames, frames at an odd
// offset, no sample chunk found): the caller reads it whole. False with an
// error when the file is not a readable SoundFont.
bool readStreamedSoundFont (SF2File& bank, const juce::File& file, BankError& error);
} // namespace quenvar
