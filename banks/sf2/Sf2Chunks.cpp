#include "banks/sf2/Sf2Chunks.h"

#include <cstring>

namespace quenvar
{
namespace
{
constexpr size_t headerSize = 8;

bool hasId (const uint8_t* p, const char* id)
{
    return std::memcmp (p, id, 4) == 0;
}

// Where the chunk after one of `bodySize` bytes at `pos` begins, within
// `limit` bytes. RIFF pads an odd-sized chunk with one zero byte, but some
// writers (MuseScore's SoundFont 3 files, for their sample chunk) leave the
// pad out; a chunk id never starts with a zero byte, so a non-zero byte where
// the pad should be is already the next chunk.
uint64_t nextChunk (const uint8_t* base, uint64_t limit, uint64_t pos, uint64_t bodySize)
{
    const uint64_t end = pos + headerSize + bodySize;
    const bool padded = (bodySize & 1) != 0 && (end >= limit || base[end] == 0);
    return end + (padded ? 1 : 0);
}

void takeInfoChunk (Sf2Chunks& chunks, const uint8_t* id, ByteRange body)
{
    if (hasId (id, "ifil") && body.size >= 4)
        chunks.versionMajor = readU16 (body.data);
}

void takeSampleChunk (Sf2Chunks& chunks, const uint8_t* id, ByteRange body)
{
    if (hasId (id, "smpl"))
        chunks.smpl = body;
    else if (hasId (id, "sm24"))
        chunks.sm24 = body;
}

void takeTableChunk (Sf2Chunks& chunks, const uint8_t* id, ByteRange body)
{
    // A later chunk with the same id replaces an earlier one.
    struct Slot
    {
        const char* id;
        ByteRange Sf2Chunks::*member;
    };
    static const Slot slots[] = { { "phdr", &Sf2Chunks::phdr },
                                  { "pbag", &Sf2Chunks::pbag },
                                  { "pgen", &Sf2Chunks::pgen },
                                  { "inst", &Sf2Chunks::inst },
                                  { "ibag", &Sf2Chunks::ibag },
                                  { "igen", &Sf2Chunks::igen },
                                  { "shdr", &Sf2Chunks::shdr },
                                  { "pmod", &Sf2Chunks::pmod },
                                  { "imod", &Sf2Chunks::imod } };

    for (const auto& slot : slots)
        if (hasId (id, slot.id))
            chunks.*slot.member = body;
}

// Sub-chunks of one LIST, whose payload (after the list type) is `payload`.
void walkList (Sf2Chunks& chunks, const uint8_t* listType, ByteRange payload)
{
    void (*take) (Sf2Chunks&, const uint8_t*, ByteRange) = nullptr;

    if (hasId (listType, "INFO"))
        take = takeInfoChunk;
    else if (hasId (listType, "sdta"))
        take = takeSampleChunk;
    else if (hasId (listType, "pdta"))
        take = takeTableChunk;
    else
        return;

    uint64_t pos = 0;

    while (payload.size - pos >= headerSize)
    {
        const uint8_t* header = payload.data + pos;
        const uint64_t bodySize = readU32 (header + 4);

        if (bodySize > payload.size - pos - headerSize)
            break;

        take (chunks, header, { header + headerSize, (size_t) bodySize });
        pos = nextChunk (payload.data, payload.size, pos, bodySize);

        if (pos > payload.size)
            break;
    }
}
} // namespace

bool Sf2Chunks::hasRequiredChunks() const
{
    return phdr.found() && pbag.found() && pgen.found() && inst.found()
           && ibag.found() && igen.found() && shdr.found() && smpl.found();
}

bool isSoundFontForm (const uint8_t* data, size_t size)
{
    return size >= 16 && hasId (data, "RIFF") && hasId (data + 8, "sfbk");
}

Sf2Chunks findSoundFontChunks (const uint8_t* data, size_t size)
{
    Sf2Chunks chunks;
    uint64_t pos = 12;

    // The RIFF size field is not trusted: the walk follows the real size.
    while (pos <= size && size - pos >= headerSize)
    {
        const uint8_t* header = data + pos;
        const uint64_t chunkSize = readU32 (header + 4);

        if (chunkSize > size - pos - headerSize)
            break;

        if (hasId (header, "LIST") && chunkSize > 3 && chunkSize - 4 > 7)
            walkList (chunks, header + 8, { header + 12, (size_t) (chunkSize - 4) });

        pos = nextChunk (data, size, pos, chunkSize);
    }

    return chunks;
}
} // namespace quenvar
