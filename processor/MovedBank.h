#pragma once

#include <juce_core/juce_core.h>

namespace quenvar
{
// The last part of a saved bank path, whichever system wrote it: a project
// saved on Windows names its bank with backslashes.
juce::String savedBankName (const juce::String& savedPath);

// Where a bank saved at a path that is gone may be now: a file or folder of
// the same name in the banks folder of installed banks, in one of the
// folders the default-bank search looks in, or in their "Velmora" and
// "Quenvar" folders, the first found in that order. The empty file when
// there is none.
juce::File findMovedBank (const juce::String& savedPath);
} // namespace quenvar
