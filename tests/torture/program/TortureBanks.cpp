/*
 * Writes test bank folders laid out as user homes, each with a Velmora folder: one holding a
 * SoundFont whose zones push generators to extremes, one with a single plain sine instrument, and,
 * where the system has a General MIDI bank at a fixed path, one holding a symbolic link to it. The
 * Sf2Writer banks are built in memory from generated tables and written out; writeTortureBankHomes
 * reports how many homes were set up.
 */
#include "TortureBanks.h"

#include "support/Sf2Writer.h"
#include "support/SyntheticBank.h"

namespace quenvar::test
{
namespace
{
using Zone = Sf2Writer::Zone;

const juce::File realGeneralMidiBank ("/usr/share/sounds/sf2/TimGM6mb.sf2");

// Gives folder/<home>/Velmora, the bank folder of one home.
juce::File bankFolderOfHome (const juce::File& folder, const char* home)
{
    return folder.getChildFile (home).getChildFile ("Velmora");
}

// Every zone pushes something to its end: pitch envelopes and vibrato of
// ten octaves, resonance at its maximum, tuning five octaves up.
Sf2Writer extremeBank()
{
    Sf2Writer sf2;
    // 2048 frames with a 64-frame period hold exactly 32 whole cycles.
    const int sine = sf2.addSample (sineTable (2048, 64.0, 0.9f), 44100, 69, 0, 2048);
    // Half the rate of the sine, again 32 whole cycles in 1024 frames.
    const int saw = sf2.addSample (sawTable (1024, 32.0, 0.9f), 22050, 60, 0, 1024);
    // 4410 frames at 96000 Hz last about 46 ms.
    const int hit = sf2.addSample (sineTable (4410, 20.0, 1.0f), 96000, 72);

    // Split at key 64: the low zone loops the saw continuously, the high zone loops the sine until
    // release (sample modes 1 and 3).
    const int lead = sf2.addInstrument ("Lead", {
                                                    Zone { Sf2Writer::keyRange (0, 63), Sf2Writer::gen (sf2::sampleModes, 1), Sf2Writer::gen (sf2::modEnvToPitch, 12000), Sf2Writer::gen (sf2::attackModEnv, -12000), Sf2Writer::gen (sf2::releaseVolEnv, -1200), Sf2Writer::sample (saw) },
                                                    Zone { Sf2Writer::keyRange (64, 127), Sf2Writer::gen (sf2::sampleModes, 3), Sf2Writer::gen (sf2::initialFilterFc, 1500), Sf2Writer::gen (sf2::initialFilterQ, 960), Sf2Writer::gen (sf2::vibLfoToPitch, 12000), Sf2Writer::gen (sf2::freqVibLFO, 4500), Sf2Writer::gen (sf2::coarseTune, 120), Sf2Writer::sample (sine) },
                                                });
    const int pad = sf2.addInstrument ("Pad", {
                                                  Zone { Sf2Writer::gen (sf2::sampleModes, 1), Sf2Writer::gen (sf2::attackVolEnv, 8000), Sf2Writer::gen (sf2::releaseVolEnv, 8000), Sf2Writer::gen (sf2::modLfoToFilterFc, 12000), Sf2Writer::gen (sf2::modLfoToVolume, 960), Sf2Writer::gen (sf2::pan, 500), Sf2Writer::gen (sf2::reverbEffectsSend, 1000), Sf2Writer::sample (sine) },
                                                  Zone { Sf2Writer::gen (sf2::sampleModes, 1), Sf2Writer::gen (sf2::pan, -500), Sf2Writer::gen (sf2::fineTune, 99), Sf2Writer::gen (sf2::chorusEffectsSend, 1000), Sf2Writer::sample (saw) },
                                              });
    // Both key ranges share exclusive class 1, so a note in either zone cuts off one sounding in
    // the other.
    const int drums = sf2.addInstrument ("Kit", {
                                                    Zone { Sf2Writer::keyRange (35, 59), Sf2Writer::gen (sf2::exclusiveClass, 1), Sf2Writer::sample (hit) },
                                                    Zone { Sf2Writer::keyRange (60, 81), Sf2Writer::gen (sf2::exclusiveClass, 1), Sf2Writer::gen (sf2::scaleTuning, 1200), Sf2Writer::sample (hit) },
                                                });

    sf2.addPreset ("Lead", 0, 0, { Zone { Sf2Writer::instrument (lead) } });
    sf2.addPreset ("Pad", 0, 1, { Zone { Sf2Writer::instrument (pad) } });
    // The preset-level coarse tune adds to whatever the Pad instrument's zones set.
    sf2.addPreset ("Pad Up", 0, 40, { Zone { Sf2Writer::gen (sf2::coarseTune, 120), Sf2Writer::instrument (pad) } });
    // Bank 128 is the SoundFont percussion bank.
    sf2.addPreset ("Kit", 128, 0, { Zone { Sf2Writer::instrument (drums) } });
    return sf2;
}

Sf2Writer plainBank()
{
    Sf2Writer sf2;
    const int tone = sf2.addSample (sineTable (8000, 100.0, 0.5f), 44100, 60);
    const int only = sf2.addInstrument ("Plain", { Zone { Sf2Writer::sample (tone) } });
    sf2.addPreset ("Plain", 0, 0, { Zone { Sf2Writer::instrument (only) } });
    return sf2;
}

// Fails if the folder cannot be created, before any write is tried.
bool write (const Sf2Writer& bank, const juce::File& file)
{
    return file.getParentDirectory().createDirectory() && bank.writeTo (file);
}
} // namespace

int writeTortureBankHomes (const juce::File& folder)
{
    // Either bank failing makes the whole call report 0 homes.
    if (! write (extremeBank(), bankFolderOfHome (folder, "extreme").getChildFile ("extreme.sf2"))
        || ! write (plainBank(), bankFolderOfHome (folder, "plain").getChildFile ("plain.sf2")))
        return 0;

    int homes = 2;
    if (realGeneralMidiBank.existsAsFile())
    {
        const auto link = bankFolderOfHome (folder, "timgm").getChildFile (realGeneralMidiBank.getFileName());
        // Counted only if both the folder and the link succeed; an existing link is replaced.
        if (link.getParentDirectory().createDirectory() && realGeneralMidiBank.createSymbolicLink (link, true))
            ++homes;
    }
    return homes;
}
} // namespace quenvar::test
