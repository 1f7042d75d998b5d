#pragma once

#include <cstdint>

namespace quenvar
{
// How the process's sample cache treats big banks. The defaults suit a
// desktop: a bank smaller than `streamFromBytes` is held whole in memory
// (small banks then sound exactly as they always did and cost no disk
// reads), a bigger one keeps only the first `headSeconds` of every
// recording resident and streams the rest while notes play.
struct StreamSettings
{
    static constexpr int64_t megabyte = 1024 * 1024;

    // Bodies nobody plays are released, least recently used first, once
    // all bodies together pass this.
    int64_t memoryBudgetBytes = 512 * megabyte;
    // Banks (a SoundFont file, or the sample files of one SFZ instrument)
    // of at least this many bytes stream.
    int64_t streamFromBytes = 64 * megabyte;
    // Every bank whole in memory, as before streaming existed.
    bool keepBanksWhole = false;
    // The part of each recording always in memory, long enough to cover
    // the disk's answer time and the first chunks of the body.
    double headSeconds = 0.25;
    // The same for a SoundFont's samples, shorter: a SoundFont keeps a head
    // of every sample of every preset (a program change sounds at once),
    // where an SFZ bank keeps heads of the selected instrument's files
    // only; and its frames need no decoding, so its bodies come sooner.
    double soundFontHeadSeconds = 0.1;
    // A body nobody has played for this long is released even under budget.
    double idleSeconds = 120.0;
};
} // namespace quenvar
