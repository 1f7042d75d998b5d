/*
 * Generates a synthetic SFZ bank on disk. writeSfzBank first writes two shared header files into a
 * "Shared" folder, then writes one .sfz text per instrument into a section subfolder chosen
 * round-robin, with each text built by instrumentText. Each instrument text includes the shared
 * files as "../Shared/...", so those paths resolve only because every instrument sits exactly one
 * folder below the bank root. The text includes defines.sfzh ahead of envelope.sfzh, because the
 * envelope file uses $RELEASE_LONG.
 */
#include "SfzBankWriter.h"

namespace quenvar::test
{
namespace
{
// Instrument i goes to sections[i % 5], so with 12 instruments the Strings folder gets instruments
// 0, 5 and 10.
const char* const sections[] = { "Strings", "Brass", "Woodwinds", "Percussion", "Choir" };
// These are indexed by key % 12 and paired with key / 12 - 1 as the octave, so key 60 is spelled
// "c4".
const char* const noteNames[] = { "c", "c#", "d", "eb", "e", "f", "f#", "g", "ab", "a", "bb", "b" };

void writeSharedFiles (const juce::File& folder)
{
    folder.getChildFile ("Shared").createDirectory();
    // The two false flags write without UTF-16 and without a byte-order mark, and "\n" fixes the
    // line ends, so the bytes are the same on every platform.
    folder.getChildFile ("Shared/defines.sfzh")
        .replaceWithText ("// Levels and paths shared by every instrument\n"
                          "#define $SAMPLES Samples/\n"
                          "#define $VOL -3\n"
                          "#define $VOLUME_SOFT -9\n"
                          "#define $REL 0.4\n"
                          "#define $RELEASE_LONG 1.2\n",
                          false,
                          false,
                          "\n");
    folder.getChildFile ("Shared/envelope.sfzh")
        .replaceWithText ("/* Amplitude envelope of sustained sections */\n"
                          "ampeg_attack=0.01 ampeg_hold=0.02 ampeg_decay=1.5 ampeg_sustain=70\n"
                          "ampeg_release=$RELEASE_LONG\n",
                          false,
                          false,
                          "\n");
}

juce::String instrumentText (int instrument, int numRegions)
{
    juce::String text;
    text << "// Generated instrument " << instrument << "\n"
         << "#include \"../Shared/defines.sfzh\"\n"
         << "<control>\n"
         << "default_path=$SAMPLES\n"
         << "<global> volume=$VOL\n"
         << "#include \"../Shared/envelope.sfzh\"\n";

    // A new <group> opens every 16 regions, and its velocity band cycles through four 32-wide
    // bands: group 0 covers 0..31, group 1 covers 32..63, and group 5 covers 32..63 again.
    constexpr int regionsPerGroup = 16;
    for (int region = 0; region < numRegions; ++region)
    {
        if (region % regionsPerGroup == 0)
            text << "<group> lovel=" << (region / regionsPerGroup) % 4 * 32 << " hivel=" << (region / regionsPerGroup) % 4 * 32 + 31
                 << " loop_mode=loop_continuous ampeg_release=$REL\n";

        // Keys cycle through 24..103. Region 85 gets key 24 + 5 = 29, so lokey and pitch_keycenter
        // are written as "f1" while hikey is written as the number 29, which mixes both forms in
        // one region.
        const int key = 24 + region % 80;
        // instrument % 7 and region % 50 limit the sample names to 350 distinct paths. tune spans
        // -3..3, pan spans -50..50 in steps of 5, and loop_end grows by one per region.
        text << "<region> sample=Violin " << instrument % 7 << "_" << region % 50 << ".wav"
             << " lokey=" << noteNames[key % 12] << (key / 12 - 1)
             << " hikey=" << key
             << " pitch_keycenter=" << noteNames[key % 12] << (key / 12 - 1)
             << " volume=$VOLUME_SOFT tune=" << region % 7 - 3
             << " pan=" << (region % 21 - 10) * 5
             << " loop_start=100 loop_end=" << 4000 + region << "\n";
    }
    return text;
}
} // namespace

int writeSfzBank (const juce::File& folder, int numInstruments, int numRegionsPerInstrument)
{
    writeSharedFiles (folder);
    for (int instrument = 0; instrument < numInstruments; ++instrument)
    {
        const auto sectionFolder = folder.getChildFile (sections[instrument % juce::numElementsInArray (sections)]);
        sectionFolder.createDirectory();
        sectionFolder
            .getChildFile ("Instrument " + juce::String (instrument).paddedLeft ('0', 4) + ".sfz")
            .replaceWithText (instrumentText (instrument, numRegionsPerInstrument), false, false, "\n");
    }
    // The count is computed rather than counted, so it equals the product of the two arguments.
    return numInstruments * numRegionsPerInstrument;
}
} // namespace quenvar::test
