#pragma once

#include <cstdint>

namespace quenvar
{
// Why a bank could not be read; none after a read that succeeded. The
// readers and the processor's loading return these and nothing else; the
// words the user reads are made from them by bankErrorText. None of them
// carries a detail: the caller already knows the file or folder it asked
// for.
enum class BankError : std::int32_t
{
    none = 0,

    // A SoundFont file.
    cannotRead = 1, // the file could not be read at all
    notSoundFont = 2, // no RIFF "sfbk" form at its start
    missingChunks = 3, // a chunk every SoundFont needs is missing or cut short
    corruptHeaders = 4, // a header table is empty or not whole records
    corruptZones = 5, // a zone index points past its table
    noPresets = 6, // no preset survived the checks

    // A folder, or an .sfz file.
    folderWithoutSfz = 7, // a folder with no .sfz file at any depth
    noPlayableRegion = 8, // .sfz files, none with a region that can play
};
} // namespace quenvar
