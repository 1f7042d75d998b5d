#include "support/SfzFixture.h"

#include <gtest/gtest.h>

using quenvar::test::SfzFixture;

namespace
{
// The sample files on disk; their contents do not matter to the lookup.
const char* const filesOnDisk[] = {
    "Samples/piano_c4.wav",
    "Horns/Forte/a3.WAV",
    "Dup/a.wav",
    "Dup/A.wav",
    "Orquesta de Cámara/Ñandú.wav",
};

struct Case
{
    const char* sample;   // as the region names it
    const char* resolved; // the path below the bank folder it must resolve to
};

const Case cases[] = {
    { "Samples/piano_c4.wav", "Samples/piano_c4.wav" },                    // exact
    { "Samples/Piano_C4.WAV", "Samples/piano_c4.wav" },                    // file name
    { "samples/piano_c4.wav", "Samples/piano_c4.wav" },                    // folder name
    { "horns\\FORTE\\A3.wav", "Horns/Forte/a3.WAV" },                      // Windows separators, every level
    { "Dup/a.wav", "Dup/a.wav" },                                          // an exact name wins over a near one
    { "Dup/A.wav", "Dup/A.wav" },
    { "DUP/a.WAV", "Dup/A.wav" },                                          // of two near names, the first sorted
    { "ORQUESTA DE CÁMARA/ñandú.WAV", "Orquesta de Cámara/Ñandú.wav" },    // letters beyond ASCII
    { "Samples/missing.wav", "Samples/missing.wav" },                      // nothing matches: as written
    { "Nowhere/piano_c4.wav", "Nowhere/piano_c4.wav" },
};
} // namespace

TEST (SfzSampleCase, AMissingSampleIsFoundRegardlessOfLetterCase)
{
    SfzFixture sfz;
    for (auto* file : filesOnDisk)
        sfz.write (juce::String::fromUTF8 (file), "RIFF");

    // A file system that ignores case (Windows, macOS) cannot hold both
    // Dup/a.wav and Dup/A.wav; the cases that need both only mean something
    // where it can.
    const bool caseSensitive = sfz.folder().getChildFile ("Dup").getNumberOfChildFiles (juce::File::findFiles) == 2;

    juce::String text;
    for (const auto& c : cases)
        text << "<region> sample=" << juce::String::fromUTF8 (c.sample) << "\n";
    const auto regions = sfz.parse (text);
    ASSERT_EQ (regions.size(), std::size (cases));

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const juce::String sample = juce::String::fromUTF8 (cases[i].sample);
        if (! caseSensitive && sample.startsWithIgnoreCase ("Dup/"))
            continue;
        const auto expected = sfz.folder().getChildFile (juce::String::fromUTF8 (cases[i].resolved));
        // Where the file system ignores case, the path as written already
        // opens the file: it must name an existing file exactly when the
        // expected one exists.
        if (! caseSensitive)
        {
            EXPECT_EQ (juce::File (regions[i].samplePath).existsAsFile(), expected.existsAsFile()) << cases[i].sample;
            continue;
        }
        EXPECT_TRUE (juce::File (regions[i].samplePath) == expected)
            << cases[i].sample << " -> " << regions[i].samplePath << ", expected " << expected.getFullPathName();
    }
}
