#pragma once

#include <juce_core/juce_core.h>

namespace quenvar::test
{
// Writes a generated SFZ bank of the shape real orchestral banks have, for
// benchmarks and large-bank tests: numInstruments .sfz files spread over a
// few section subfolders, each including a shared header file of "#define"
// lines and an envelope file, with groups and numRegionsPerInstrument
// regions using note names, macros and loop settings. Sample files are not
// written; every region names one of a few .wav paths below "Samples/".
// Returns the number of regions written.
int writeSfzBank (const juce::File& folder, int numInstruments, int numRegionsPerInstrument);
} // namespace quenvar::test
