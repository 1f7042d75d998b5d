#include "banks/sf2/Sf2FileBytes.h"

#include <algorithm>
#include <cstdint>

#if JUCE_LINUX
#include <sys/mman.h>
#endif

namespace quenvar
{
namespace
{
// One read call's share: large enough that the calls cost nothing beside the
// copy, small enough for the int that FileInputStream::read takes.
constexpr int bytesPerRead = 1 << 26;

// Asks for transparent huge pages over the whole 2 MiB pages inside the
// block, before anything touches it. Only advice: nothing changes when the
// system says no, and a small block has no whole page to advise.
void adviseHugePages ([[maybe_unused]] void* data, [[maybe_unused]] size_t size)
{
#if JUCE_LINUX && defined(MADV_HUGEPAGE)
    constexpr uintptr_t hugePage = (uintptr_t) 1 << 21;
    const auto begin = (reinterpret_cast<uintptr_t> (data) + hugePage - 1) & ~(hugePage - 1);
    const auto end = (reinterpret_cast<uintptr_t> (data) + size) & ~(hugePage - 1);
    if (end > begin)
        madvise (reinterpret_cast<void*> (begin), end - begin, MADV_HUGEPAGE);
#endif
}

bool readInto (juce::FileInputStream& in, char* destination, int64_t size)
{
    int64_t done = 0;
    while (done < size)
    {
        const auto wanted = (int) std::min<int64_t> (bytesPerRead, size - done);
        const auto got = in.read (destination + done, wanted);
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}
} // namespace

bool readFileBytes (const juce::File& file, juce::MemoryBlock& bytes)
{
    bytes.reset();
    if (! file.existsAsFile())
        return false;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    const auto size = in.getTotalLength();
    if (size < 0)
        return false;

    juce::MemoryBlock block ((size_t) size, false);
    adviseHugePages (block.getData(), block.getSize());
    if (! readInto (in, static_cast<char*> (block.getData()), size))
        return false;

    bytes = std::move (block);
    return true;
}
} // namespace quenvar
