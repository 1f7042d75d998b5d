#pragma once

#include <juce_core/juce_core.h>

namespace quenvar
{
// Reads a whole file into `bytes` with one allocation of its exact size, the
// kernel copying straight into it: no staging buffer, no growing block. On
// Linux the block is backed by huge pages where the system allows, since
// faulting in a large bank page by page costs more than reading it. False
// when the file cannot be opened or read to its end; `bytes` is then empty.
bool readFileBytes (const juce::File& file, juce::MemoryBlock& bytes);
} // namespace quenvar
