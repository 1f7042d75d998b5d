// Parses a generated SFZ bank of 500 instruments holding 50,000 regions (with
// includes and defines, as real orchestral banks have them) and prints the
// time and regions per second beside a plain read of the same files.
#include "MedianTiming.h"
#include "banks/sfz/SfzReader.h"
#include "support/SfzBankWriter.h"

#include <cstdio>

using quenvar::bench::medianTiming;

namespace
{
// 500 instruments × 100 regions = 50,000 regions expected.
constexpr int numInstruments = 500;
constexpr int regionsPerInstrument = 100;
constexpr int rounds = 7;
} // namespace

int main()
{
    // createTempFile only picks an unused name; the next line makes that name a folder.
    const auto folder = juce::File::createTempFile ("velmora-sfz-bench");
    folder.createDirectory();
    // The count it returns is compared with the parsed total when the program exits.
    const int written = quenvar::test::writeSfzBank (folder, numInstruments, regionsPerInstrument);

    // Searched recursively and sorted, so both timings visit the same files in the same order.
    auto files = folder.findChildFiles (juce::File::findFiles, true, "*.sfz");
    files.sort();

    size_t bytes = 0;
    const auto plainRead = medianTiming (rounds, [] {}, [&]
                                          {
                                              // Reset in every round, so the figure printed is one
                                              // round's byte total rather than the sum of all 7.
                                              bytes = 0;
                                              for (const auto& file : files)
                                                  bytes += (size_t) file.loadFileAsString().getNumBytesAsUTF8();
                                          });

    size_t regions = 0;
    const auto parse = medianTiming (rounds, [] {}, [&]
                                      {
                                          // Reset likewise, so regions holds a single round's
                                          // count.
                                          regions = 0;
                                          for (const auto& file : files)
                                              regions += quenvar::parseSfzFile (file).size();
                                      });

    std::printf ("SFZ bank: %d files, %zu regions parsed (%d written), %.1f MB of text (median of %d rounds)\n",
                 files.size(),
                 regions,
                 written,
                 (double) bytes / 1.0e6,
                 rounds);
    std::printf ("                                 wall ms   cpu ms\n");
    std::printf ("  plain read of the .sfz files  %8.1f %8.1f\n", plainRead.wall * 1000.0, plainRead.cpu * 1000.0);
    std::printf ("  parseSfzFile                  %8.1f %8.1f   %.0f regions/s (wall), %.1fx the plain read (cpu); target under 500 ms\n",
                 parse.wall * 1000.0,
                 parse.cpu * 1000.0,
                 (double) regions / parse.wall,
                 parse.cpu / std::max (plainRead.cpu, 1.0e-6));

    folder.deleteRecursively();
    // Exits with 1 when the parsed region count differs from the number written.
    return regions == (size_t) written ? 0 : 1;
}
