#pragma once

#include <cstddef>
#include <cstdint>

namespace quenvar
{
// A stretch of bytes inside the file held in memory. `data` is null when the
// chunk was not found.
struct ByteRange
{
    const uint8_t* data = nullptr;
    size_t size = 0;

    bool found() const { return data != nullptr; }
};

// The pieces of a SoundFont that the reader uses, as found by the RIFF walk.
struct Sf2Chunks
{
    ByteRange phdr, pbag, pgen, inst, ibag, igen, shdr, smpl;

    // Optional: the modulator tables, and the low bytes of 24-bit samples.
    ByteRange pmod, imod, sm24;

    // Major number of the "ifil" version chunk, or 0 when the file has none.
    int versionMajor = 0;

    bool hasRequiredChunks() const;
};

// True when the file is long enough and carries "RIFF" ... "sfbk".
bool isSoundFontForm (const uint8_t* data, size_t size);

// Walks the top-level chunks and the sub-chunks of every LIST, never reading
// outside `size` bytes. A chunk that claims more bytes than remain ends the
// walk; whatever was found before it is kept.
Sf2Chunks findSoundFontChunks (const uint8_t* data, size_t size);

// Little-endian reads from a record.
inline uint16_t readU16 (const uint8_t* p) { return (uint16_t) (p[0] | (p[1] << 8)); }
inline int16_t readS16 (const uint8_t* p) { return (int16_t) readU16 (p); }
inline uint32_t readU32 (const uint8_t* p) { return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24); }
} // namespace quenvar
