// Opening a generated SFZ folder of 500 instruments (text only: the samples
// are decoded later, one instrument at a time) and building one instrument
// of 200 sample files. Prints the times and the decoding rate beside a plain
// read of the same files in the same run.
#include "MedianTiming.h"
#include "banks/BankReader.h"
#include "banks/sfz/SfzInstrumentBuilder.h"
#include "support/SfzBankWriter.h"
#include "support/WavWriter.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

using namespace quenvar;
using quenvar::bench::medianTiming;
using quenvar::bench::Timing;

namespace
{
// Passed to writeSfzBank: 500 instruments of 100 regions each are what the opening bench parses.
constexpr int numInstruments = 500;
constexpr int regionsPerInstrument = 100;
constexpr int numSamples = 200;
// Each WAV then holds 44100 stereo frames, 176400 bytes of sample data, about 35 MB across the 200
// files plus their headers.
constexpr int sampleFrames = 44100; // one second of stereo 16-bit at 44.1 kHz
// Odd, so the median is a real middle run: the third of five sorted timings.
constexpr int rounds = 5;

// The baseline: every file's bytes read, nothing done with them.
juce::int64 readAll (const juce::Array<juce::File>& files)
{
    // Loads each file whole and adds up the sizes, giving what reading the same list from disk
    // costs with no parsing or decoding.
    juce::int64 bytes = 0;
    for (const auto& file : files)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        bytes += (juce::int64) data.getSize();
    }
    return bytes;
}

void printRow (const char* what, const Timing& timing)
{
    // The label is padded to 34 columns so the rows line up.
    std::printf ("  %-34s %9.1f ms wall %9.1f ms cpu\n", what, timing.wall * 1000.0, timing.cpu * 1000.0);
}

void benchOpeningTheFolder (const juce::File& root)
{
    const auto folder = root.getChildFile ("Orchestra");
    const int regions = test::writeSfzBank (folder, numInstruments, regionsPerInstrument);
    // Every file under the folder, recursively, so the baseline covers everything written there.
    const auto files = folder.findChildFiles (juce::File::findFiles, true, "*");

    std::shared_ptr<SF2File> bank;
    juce::int64 bytes = 0;
    const auto plain = medianTiming (
        rounds, [] {}, [&]
        { bytes = readAll (files); });
    const auto open = medianTiming (
        rounds, [&]
        { bank.reset(); },
        [&]
        {
            auto error = BankError::none;
            bank = readBank (folder, error);
        });

    // Counts come from the last round's bank; a null bank prints 0 instruments.
    std::printf ("Opening an SFZ folder: %d instruments, %d regions, %.1f MB of text in %d files\n",
                 bank != nullptr ? (int) bank->presets.size() : 0,
                 regions,
                 (double) bytes / 1.0e6,
                 files.size());
    printRow ("plain read of every file", plain);
    printRow ("readBank (list, parse, store)", open);
}

juce::File writeLargeInstrument (const juce::File& root)
{
    const auto folder = root.getChildFile ("Large");
    folder.getChildFile ("Samples").createDirectory();

    juce::String text;
    for (int i = 0; i < numSamples; ++i)
    {
        test::WavWriter wav;
        // Quarter-tone steps up from 55 Hz: i = 24 gives 110 Hz and i = 199 about 17.2 kHz, still
        // under the 22.05 kHz Nyquist limit. The right channel is 0.1% higher.
        const double frequency = 55.0 * std::pow (2.0, i / 24.0);
        wav.channels = { test::sineWave (sampleFrames, frequency, 44100.0, 0.4f),
                         test::sineWave (sampleFrames, frequency * 1.001, 44100.0, 0.4f) };
        // Loop from frame 1000 to frame 43100.
        wav.loop = test::WavWriter::Loop { 1000, (uint32_t) sampleFrames - 1000 };
        const auto name = "Samples/Note " + juce::String (i) + ".wav";
        wav.writeTo (folder.getChildFile (name));
        // Keys wrap at 128. Files 0 to 127 take velocities 0 to 63 on keys 0 to 127, and files 128
        // to 199 take 64 to 127 on keys 0 to 71, so no two regions overlap.
        text << "<region> sample=" << name << " key=" << (i % 128) << " lovel=" << (i / 128) * 64 << " hivel=" << (i / 128) * 64 + 63 << "\n";
    }
    folder.getChildFile ("Large.sfz").replaceWithText (text);
    return folder;
}

void benchBuildingAnInstrument (const juce::File& root)
{
    const auto folder = writeLargeInstrument (root);
    const auto files = folder.getChildFile ("Samples").findChildFiles (juce::File::findFiles, false, "*.wav");

    juce::int64 bytes = 0;
    const auto plain = medianTiming (
        rounds, [] {}, [&]
        { bytes = readAll (files); });

    std::shared_ptr<SF2File> bank;
    size_t regions = 0;
    const auto build = medianTiming (
        rounds, [&]
        {
                                         // Reading the bank again before each round gives every
                                         // build a fresh bank and keeps the reading out of the
                                         // timing.
                                         auto error = BankError::none;
                                         bank = readBank (folder, error); },
        [&]
        {
            buildSfzInstrument (*bank->sfz, 0);
            regions = bank->sfz->builtList (0)->size();
        });

    // 200 × 44100 frames × 2 bytes = 17.64 MB, the size the output reports as decoded 16-bit mono.
    const double decodedBytes = (double) numSamples * sampleFrames * sizeof (int16_t);
    std::printf ("\nBuilding one SFZ instrument: %d stereo WAV files, %.1f MB on disk, %zu regions built\n",
                 files.size(),
                 (double) bytes / 1.0e6,
                 regions);
    printRow ("plain read of every file", plain);
    printRow ("buildSfzInstrument (decode, mix)", build);
    // Both rates divide the same on-disk byte count by a median wall time, so their ratio shows
    // what decoding adds to plain reading.
    std::printf ("  file bytes read:     %8.1f MB/s plain, %8.1f MB/s while decoding\n",
                 (double) bytes / 1.0e6 / plain.wall,
                 (double) bytes / 1.0e6 / build.wall);
    std::printf ("  decoded 16-bit mono: %8.1f MB/s (%.1f MB kept in memory)\n",
                 decodedBytes / 1.0e6 / build.wall,
                 decodedBytes / 1.0e6);
}
} // namespace

int main()
{
    // Initialises JUCE's message manager and globals for the length of main.
    juce::ScopedJuceInitialiser_GUI juce;
    // A fresh temporary name used as a directory; everything written under it is deleted at the
    // end.
    const auto root = juce::File::createTempFile ("velmora-loading-bench");
    root.createDirectory();

    // Both benches share the root but write to separate Orchestra and Large subfolders.
    benchOpeningTheFolder (root);
    benchBuildingAnInstrument (root);

    std::printf ("\nMedians of %d rounds with a warm file cache. Opening reads text only;\n"
                 "samples are decoded when an instrument is first selected.\n",
                 rounds);
    root.deleteRecursively();
    return 0;
}
