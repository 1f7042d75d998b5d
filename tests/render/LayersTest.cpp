// SoundFonts whose notes answer with several zones: presets that split an
// instrument, stereo pairs and layers, played through the processor.
#include "RenderRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
using G = Sf2Writer;
using M = juce::MidiMessage;

// Looped sines recorded at 44.1 kHz: a period of 100 frames sounds 441 Hz.
std::vector<int16_t> sine (double periodFrames)
{
    return sineTable (44100, periodFrames);
}

double hzOf (double periodFrames)
{
    return 44100.0 / periodFrames;
}

// A processor without reverb, so each channel holds only what the voices
// put there, a couple of blocks in (the output stages have settled).
struct DryRig : RenderRig
{
    explicit DryRig (const juce::File& bank)
    {
        setParameter ("reverbMix", 0.0f);
        loadBankFile (processor, bank);
        blocks (2);
    }

    // Past the first block, where the note starts.
    double tone (const juce::AudioBuffer<float>& sound, int channel, double hz) const
    {
        return toneAmplitude (sound, channel, blockSize, hz, sampleRate);
    }
};

// Well above what leaks from a tone a few hundred hertz away, well below a
// sine at the quietest velocity used here after the default output gain.
constexpr double audible = 0.01;
constexpr double inaudible = 1.0e-4;
} // namespace

TEST (Layers, APresetZoneNarrowsItsInstrumentToItsOwnKeysAndVelocities)
{
    // Two instruments over the whole keyboard; two presets split them, one
    // by key at 60, one by velocity at 64.
    Sf2Writer sf2;
    const int low = sf2.addInstrument ("Low", { loopedZone (sf2.addSample (sine (100.0), 44100, 60, 0, 44100), minimumRelease, 0) });
    const int high = sf2.addInstrument ("High", { loopedZone (sf2.addSample (sine (50.0), 44100, 60, 0, 44100), minimumRelease, 0) });
    sf2.addPreset ("Key split", 0, 0, { { G::keyRange (0, 59), G::instrument (low) }, { G::keyRange (60, 127), G::instrument (high) } });
    sf2.addPreset ("Velocity split", 0, 1, { { G::velRange (0, 63), G::instrument (low) }, { G::velRange (64, 127), G::instrument (high) } });
    const auto bank = writeBank (sf2, "splits");

    struct Case
    {
        int preset, key, velocity;
        bool lowSounds;
    };
    const Case cases[] = {
        { 0, 30, 100, true },
        { 0, 59, 100, true },
        { 0, 60, 100, false },
        { 0, 100, 100, false },
        { 1, 60, 40, true },
        { 1, 60, 63, true },
        { 1, 60, 64, false },
        { 1, 60, 127, false },
    };
    for (const auto& c : cases)
    {
        DryRig rig (bank);
        rig.processor.selectPreset (c.preset);
        const auto sound = rig.blocks (8, { { M::noteOn (1, c.key, (juce::uint8) c.velocity), 0 } });

        const double lowLevel = rig.tone (sound, 0, hzOf (100.0));
        const double highLevel = rig.tone (sound, 0, hzOf (50.0));
        const auto what = "preset " + std::to_string (c.preset) + ", key " + std::to_string (c.key) + ", velocity " + std::to_string (c.velocity);
        EXPECT_GT (c.lowSounds ? lowLevel : highLevel, audible) << what;
        EXPECT_LT (c.lowSounds ? highLevel : lowLevel, inaudible) << what;
    }
}

TEST (Layers, ALinkedStereoPairPlaysEachChannelOnItsSideInStep)
{
    // Left channel: a 441 Hz sine panned left; right channel: 882 Hz panned
    // right. The left zone is tuned a semitone up: a linked pair follows the
    // right channel's tuning, two unlinked mono samples keep their own.
    struct Case
    {
        bool linked;
        double leftHz;
    };
    for (const auto& c : { Case { true, hzOf (100.0) }, Case { false, hzOf (100.0) * std::exp2 (1.0 / 12.0) } })
    {
        Sf2Writer sf2;
        const int left = c.linked ? sf2.addStereoSample (sine (100.0), sine (50.0), 44100, 60, 0, 44100)
                                  : sf2.addSample (sine (100.0), 44100, 60, 0, 44100);
        const int right = c.linked ? left + 1 : sf2.addSample (sine (50.0), 44100, 60, 0, 44100);
        auto leftZone = loopedZone (left, minimumRelease, 100);
        leftZone.push_back (G::gen (sf2::pan, -500));
        leftZone.push_back (G::gen (sf2::coarseTune, 1));
        auto rightZone = loopedZone (right, minimumRelease, 100);
        rightZone.push_back (G::gen (sf2::pan, 500));
        sf2.addPreset ("Stereo", 0, 0, { { G::instrument (sf2.addInstrument ("Stereo", { leftZone, rightZone })) } });

        DryRig rig (writeBank (sf2, "stereo"));
        const int noteAt = 100;
        const auto sound = rig.blocks (8, { { M::noteOn (1, 60, (juce::uint8) 100), noteAt } });
        const auto what = c.linked ? "linked" : "unlinked";

        EXPECT_GT (rig.tone (sound, 0, c.leftHz), audible) << what;
        EXPECT_LT (rig.tone (sound, 0, hzOf (50.0)), inaudible) << what;
        EXPECT_GT (rig.tone (sound, 1, hzOf (50.0)), audible) << what;
        EXPECT_LT (rig.tone (sound, 1, c.leftHz), inaudible) << what;

        // Both sines start at 0, so the first sample either side moves is
        // the one after the note-on.
        const int n = sound.getNumSamples();
        EXPECT_EQ (firstSampleAbove (sound.getReadPointer (0), n, 0.0f), noteAt + 1) << what;
        EXPECT_EQ (firstSampleAbove (sound.getReadPointer (1), n, 0.0f), noteAt + 1) << what;
    }
}

TEST (Layers, LayeredZonesSoundTogetherAndAnExclusiveClassCutsThemAll)
{
    // Key 42: two zones in exclusive class 1; key 46: one zone in class 1.
    Sf2Writer sf2;
    auto zone = [&sf2] (double period, int key)
    {
        auto z = loopedZone (sf2.addSample (sine (period), 44100, key, 0, 44100), minimumRelease, 100);
        z.insert (z.begin(), G::keyRange (key, key));
        z.push_back (G::gen (sf2::exclusiveClass, 1));
        return z;
    };
    const int kit = sf2.addInstrument ("Kit", { zone (100.0, 42), zone (50.0, 42), zone (25.0, 46) });
    sf2.addPreset ("Kit", 128, 0, { { G::instrument (kit) } });
    DryRig rig (writeBank (sf2, "kit"));

    const auto layered = rig.blocks (8, { { M::noteOn (10, 42, (juce::uint8) 100), 0 } });
    EXPECT_GT (rig.tone (layered, 0, hzOf (100.0)), audible);
    EXPECT_GT (rig.tone (layered, 0, hzOf (50.0)), audible);

    const auto cut = rig.blocks (8, { { M::noteOn (10, 46, (juce::uint8) 100), 0 } });
    EXPECT_LT (rig.tone (cut, 0, hzOf (100.0)), inaudible);
    EXPECT_LT (rig.tone (cut, 0, hzOf (50.0)), inaudible);
    EXPECT_GT (rig.tone (cut, 0, hzOf (25.0)), audible);
}
