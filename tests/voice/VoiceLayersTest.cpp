/*
 * These tests check that a note sounds every region whose key range covers it, and that those
 * voices stay together and end together. Each region gets a looped sine of its own period, so the
 * tones in the left channel show which regions sound. Each case builds a SyntheticBank, renders it
 * through a fresh VoiceRig, and checks the active voice count against tone amplitudes. The
 * amplitudes must lie near 0.5 or below `absent`. The cases cover plain layering, sfz edge-key
 * borrowing, endings by note-off, sustain pedal and all-notes/all-sound-off, and exclusive-class
 * cuts that take every layer of the older note.
 */
#include "VoiceRig.h"
#include "measure/SoundMeasure.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
// A looped sine of its own period (recorded at 44.1 kHz) over some keys, at
// the same pitch on every key: the tones in the output tell which regions
// sound.
TableRegion sineLayer (SyntheticBank& bank, double periodFrames, int loKey, int hiKey, int exclusiveClass = 0)
{
    auto region = loopingRegion (loKey, hiKey, 44000);
    // Keytrack 0 keeps every key at the table's own pitch, so each layer's tone sits at one known
    // frequency whatever note is played.
    region.keytrack = 0.0f;
    region.exclusiveClass = exclusiveClass;
    // The table index and its region are paired, the form addInstrument takes for each layer.
    return { bank.addTable (sineTable (44000, periodFrames)), region };
}

double hzOf (double periodFrames)
{
    // For example, periods 100, 50 and 25 give 441, 882 and 1764 Hz, so the layers never share a
    // frequency.
    return 44100.0 / periodFrames;
}

// Peak amplitude of one tone in the left channel; a sine table of 0.5 of
// full scale played at velocity 1 gives about 0.5.
double toneIn (const juce::AudioBuffer<float>& sound, double hz)
{
    // Only the left channel is measured.
    return toneAmplitude (sound.getReadPointer (0), sound.getNumSamples(), hz, VoiceRig::sampleRate);
}

// A layer that should sound must measure within 0.5 ± 0.05.
constexpr double present = 0.45;
// A layer that should not sound must measure under 1% of a sounding layer's level.
constexpr double absent = 0.005;
} // namespace

TEST (VoiceLayers, EveryRegionAnsweringTheNoteSoundsAtItsOwnLevel)
{
    // Two full layers over keys 60..72 and a third from key 66 up.
    SyntheticBank builder;
    // The layers are: period 100 on keys 60..72, period 50 on keys 60..72, and period 25 on keys
    // 66..80.
    builder.addInstrument ("Layers", 0, 0, { sineLayer (builder, 100.0, 60, 72), sineLayer (builder, 50.0, 60, 72), sineLayer (builder, 25.0, 66, 80) });
    const auto bank = builder.build();

    struct Case
    {
        int note;
        bool first, second, third;
    };
    // Key 60 is below the third layer. Key 70 is inside all three. Key 75 is above the first two.
    for (const auto& c : { Case { 60, true, true, false }, Case { 70, true, true, true }, Case { 75, false, false, true } })
    {
        VoiceRig rig (bank);
        rig.noteOn (c.note);
        const auto sound = rig.render (samplesIn (0.2));
        // One voice per answering region, for example 3 for key 70.
        EXPECT_EQ (rig.activeVoices(), (int) c.first + (int) c.second + (int) c.third) << "note " << c.note;

        // Each layer's period is paired with whether that layer should be heard for this note.
        const std::pair<double, bool> tones[] = { { 100.0, c.first }, { 50.0, c.second }, { 25.0, c.third } };
        for (const auto& [period, expected] : tones)
        {
            const double level = toneIn (sound, hzOf (period));
            if (expected)
                EXPECT_NEAR (level, 0.5, 0.5 - present) << "note " << c.note << ", period " << period;
            else
                EXPECT_LT (level, absent) << "note " << c.note << ", period " << period;
        }
    }
}

TEST (VoiceLayers, AnSfzNoteBeyondTheEdgeBorrowsEveryRegionOfTheEdgeKey)
{
    SyntheticBank builder;
    auto low = sineLayer (builder, 100.0, 48, 59);
    auto lowLayer = sineLayer (builder, 50.0, 48, 50);
    auto notAtTheEdge = sineLayer (builder, 25.0, 52, 59);
    // Keytrack 100 makes pitch follow the key, so a borrowed region shows up transposed rather
    // than at the table pitch.
    for (auto* layer : { &low, &lowLayer, &notAtTheEdge })
        layer->region.keytrack = 100.0f;
    builder.addInstrument ("Edge", 0, 0, { low, lowLayer, notAtTheEdge });

    // The borrowing behaviour is checked for a bank built as Kind::sfz.
    VoiceRig rig (builder.build (SyntheticBank::Kind::sfz));
    // Note 40 lies below every region's key range.
    rig.noteOn (40); // eight keys below the edge key 48
    const auto sound = rig.render (samplesIn (0.2));

    // The expected shift for the two regions starting at key 48 is 8 semitones down, a factor of
    // about 0.63. For example, 441 Hz becomes about 277.8 Hz. The region starting at 52 is checked
    // 12 semitones down, an octave.
    const double down = std::exp2 (-8.0 / 12.0);
    EXPECT_GT (toneIn (sound, hzOf (100.0) * down), present);
    EXPECT_GT (toneIn (sound, hzOf (50.0) * down), present);
    EXPECT_LT (toneIn (sound, hzOf (25.0) * std::exp2 (-12.0 / 12.0)), absent);
    // Only the two regions that include the edge key 48 play; the 52..59 region does not.
    EXPECT_EQ (rig.activeVoices(), 2);
}

TEST (VoiceLayers, TheVoicesOfOneNoteShareItsLife)
{
    SyntheticBank builder;
    auto first = sineLayer (builder, 100.0, 0, 127);
    auto second = sineLayer (builder, 50.0, 0, 127);
    // A 0.05 s release means released voices are long gone after the 0.2 s render that follows.
    first.region.release = second.region.release = 0.05f;
    builder.addInstrument ("Pair of layers", 0, 0, { first, second });
    const auto bank = builder.build();

    using M = juce::MidiMessage;
    struct Case
    {
        const char* what;
        std::vector<M> ending; // after the note has sounded a while
        // This is 2 when the sustain pedal still holds both layers.
        int voicesAfterRelease; // 0.2 s later
    };
    // CC 64 at 127 holds the note past its note-off. CC 64 at 0 after the note-off releases both
    // layers.
    const Case cases[] = {
        { "note-off", { M::noteOff (1, 60) }, 0 },
        { "note-off under the sustain pedal", { M::controllerEvent (1, 64, 127), M::noteOff (1, 60) }, 2 },
        { "pedal lifted after the note-off", { M::controllerEvent (1, 64, 127), M::noteOff (1, 60), M::controllerEvent (1, 64, 0) }, 0 },
        { "all notes off", { M::allNotesOff (1) }, 0 },
        { "all sound off", { M::allSoundOff (1) }, 0 },
    };

    for (const auto& c : cases)
    {
        VoiceRig rig (bank);
        rig.noteOn (60);
        // Rendering first makes both layers sound before any ending message arrives.
        rig.render (2048);
        ASSERT_EQ (rig.activeVoices(), 2) << c.what;

        // All ending messages go in at offset 0. Their order of addition must put the pedal before
        // the note-off, and the pedal lift after it.
        juce::MidiBuffer events;
        for (const auto& message : c.ending)
            events.addEvent (message, 0);
        juce::AudioBuffer<float> out (2, 512);
        // The messages are sent through the synth's own renderNextBlock so they all land in one
        // 512-sample block.
        rig.synth.renderNextBlock (out, events, 0, 512);
        const auto after = rig.render (samplesIn (0.2));

        EXPECT_EQ (rig.activeVoices(), c.voicesAfterRelease) << c.what;
        // The check uses only the last 2048 samples of the 0.2 s render, well after any release
        // has finished.
        const auto tail = after.getNumSamples() - 2048;
        const bool bothLayersStill = c.voicesAfterRelease == 2;
        for (const double period : { 100.0, 50.0 })
        {
            // Released layers must be fully silent (under 1e-6), not merely quiet.
            const double level = toneAmplitude (after.getReadPointer (0, tail), 2048, hzOf (period), VoiceRig::sampleRate);
            if (bothLayersStill)
                EXPECT_GT (level, present) << c.what << ", period " << period;
            else
                EXPECT_LT (level, 1.0e-6) << c.what << ", period " << period;
        }
    }
}

TEST (VoiceLayers, AnExclusiveClassCutsEveryLayerOfTheOlderNote)
{
    // Key 42: two layers in class 1. Key 46: one region in class 1. Key 50:
    // one region in no class.
    SyntheticBank builder;
    builder.addInstrument ("Hats", 0, 0, { sineLayer (builder, 100.0, 42, 42, 1), sineLayer (builder, 50.0, 42, 42, 1), sineLayer (builder, 25.0, 46, 46, 1), sineLayer (builder, 40.0, 50, 50, 0) });
    const auto bank = builder.build();

    struct Case
    {
        int secondNote;
        double secondPeriod;
        bool cutsFirst;
    };
    // Key 46 shares class 1 with key 42's layers, so it cuts them. Key 50 is in class 0 and cuts
    // nothing.
    for (const auto& c : { Case { 46, 25.0, true }, Case { 50, 40.0, false } })
    {
        VoiceRig rig (bank);
        rig.noteOn (42);
        // The first note sounds for 1024 samples before the second note arrives.
        rig.render (1024);
        rig.noteOn (c.secondNote);
        const auto sound = rig.render (samplesIn (0.2));

        for (const double period : { 100.0, 50.0 })
        {
            const double level = toneIn (sound, hzOf (period));
            if (c.cutsFirst)
                EXPECT_LT (level, absent) << "key " << c.secondNote << " cuts both layers, period " << period;
            else
                EXPECT_GT (level, present) << "key " << c.secondNote << " leaves the layers, period " << period;
        }
        EXPECT_GT (toneIn (sound, hzOf (c.secondPeriod)), present);
        // After a cut only key 46's voice remains. Otherwise key 42's two layers and key 50's
        // voice give 3.
        EXPECT_EQ (rig.activeVoices(), c.cutsFirst ? 1 : 3);
    }
}
