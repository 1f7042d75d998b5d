#pragma once

#include <juce_core/juce_core.h>

#include <iostream>

namespace quenvar::test
{
// A seed program's one argument: the corpus folder to write into, taken
// from the working folder and made if missing. Returns 0 with `folder` set,
// 2 after a usage line when the argument is missing, 1 when the folder
// cannot be made: what the program then exits with.
inline int openSeedFolder (int argc, char** argv, juce::File& folder)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <corpus folder>\n";
        return 2;
    }

    folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    return folder.createDirectory() ? 0 : 1;
}
} // namespace quenvar::test
