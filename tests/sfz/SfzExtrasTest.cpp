/*
 * Checks the SFZ-only region data, SfzRegionExtras read through region.sfz(): conditions such as
 * sequences, random ranges, key switches, channels, bend and trigger; amplitude details; playback
 * and voice limits; the filter; and the filter and pitch envelopes. Further tests show key opcodes
 * following control offsets, header levels merging, velocity-curve points being sorted and
 * overridden, and neighbouring regions sharing one extras copy only when their values match. The
 * last test counts honoured and ignored opcodes per region through parseSfzFile and
 * SfzOpcodeUsage.
 */
#include "banks/sfz/SfzReader.h"
#include "support/SfzFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quenvar;
using quenvar::test::SfzFixture;

namespace
{
using Field = std::function<double (const SfzRegionExtras&)>;
using Response = RegionSynthesis::FilterResponse;

// Builds an accessor that reads a member, or a nested one such as xfInVel.lo, and casts it to
// double so enums and floats compare through one field type.
#define FIELD(member) #member, [](const SfzRegionExtras& x) { return (double) x.member; }

// One row: opcode text, label, accessor and expected value; rows reuse the opcode text to check
// several fields.
struct Case
{
    const char* text; // written after "<region> sample=a.wav "
    const char* fieldName;
    Field field;
    double expected;
};

// One region per case; a key opcode takes numbers and note names alike.
const Case cases[] = {
    // Conditions and their defaults.
    { "", FIELD (seqLength), 1 },
    { "seq_length=4 seq_position=1", FIELD (seqLength), 4 },
    { "seq_length=0", FIELD (seqLength), 1 },
    { "", FIELD (hiRand), 1 },
    { "hirand=0.25", FIELD (hiRand), 0.25 },
    { "hirand=7", FIELD (hiRand), 1 },
    { "hirand=1e999", FIELD (hiRand), 1 }, // beyond a double: the largest, clamped
    { "hirand=5e-999", FIELD (hiRand), 0 }, // below a double: 0
    { "hirand=-000052e38822713249526215", FIELD (hiRand), 0 },
    { "", FIELD (swLast), -1 },
    { "sw_last=c#2", FIELD (swLast), 37 },
    { "sw_last=Db2", FIELD (swLast), 37 },
    { "sw_last=36", FIELD (swLast), 36 },
    { "sw_last=x", FIELD (swLast), -1 },
    { "sw_lokey=c1 sw_hikey=b1", FIELD (swLoKey), 24 },
    { "sw_lokey=c1 sw_hikey=b1", FIELD (swHiKey), 35 },
    { "sw_down=e1", FIELD (swDown), 28 },
    { "sw_up=f1", FIELD (swUp), 29 },
    { "sw_previous=g4", FIELD (swPrevious), 67 },
    { "sw_default=24", FIELD (swDefault), 24 },
    { "lochan=2 hichan=3", FIELD (loChan), 2 },
    { "lochan=2 hichan=3", FIELD (hiChan), 3 },
    { "hichan=40", FIELD (hiChan), 16 },
    { "lobend=-100 hibend=9000", FIELD (loBend), -100 },
    { "lobend=-100 hibend=9000", FIELD (hiBend), 8192 },
    { "", FIELD (trigger), (double) SfzTrigger::attack },
    { "trigger=first", FIELD (trigger), (double) SfzTrigger::first },
    { "trigger=Legato", FIELD (trigger), (double) SfzTrigger::legato },
    { "trigger=other", FIELD (trigger), (double) SfzTrigger::attack },
    { "rt_decay=6", FIELD (rtDecay), 6 },
    // Amplitude.
    { "", FIELD (ampVeltrack), 100 },
    { "amp_veltrack=-50", FIELD (ampVeltrack), -50 },
    { "amp_veltrack=300", FIELD (ampVeltrack), 100 },
    { "amp_keytrack=-1.5 amp_keycenter=c5", FIELD (ampKeytrack), -1.5 },
    { "amp_keytrack=-1.5 amp_keycenter=c5", FIELD (ampKeycenter), 72 },
    { "ampeg_start=20", FIELD (ampegStart), 20 },
    { "ampeg_vel2attack=-0.5", FIELD (ampegVel2Attack), -0.5 },
    { "ampeg_vel2release=1", FIELD (ampegVel2Release), 1 },
    { "ampeg_vel2sustain=30", FIELD (ampegVel2Sustain), 30 },
    { "xfin_lovel=10 xfin_hivel=60", FIELD (xfInVel.lo), 10 },
    { "xfin_lovel=10 xfin_hivel=60", FIELD (xfInVel.hi), 60 },
    { "", FIELD (xfOutVel.lo), 127 },
    { "xfout_lovel=61 xfout_hivel=300", FIELD (xfOutVel.hi), 127 },
    { "xfin_lokey=c3 xfin_hikey=c4", FIELD (xfInKey.hi), 60 },
    { "xfout_lokey=d4", FIELD (xfOutKey.lo), 62 },
    { "", FIELD (xfVelcurve), (double) SfzCrossfadeCurve::power },
    { "xf_velcurve=gain", FIELD (xfVelcurve), (double) SfzCrossfadeCurve::gain },
    { "xf_keycurve=gain", FIELD (xfKeycurve), (double) SfzCrossfadeCurve::gain },
    { "amp_random=3", FIELD (ampRandom), 3 },
    { "pitch_random=20", FIELD (pitchRandom), 20 },
    { "delay=0.5 delay_random=0.25", FIELD (delay), 0.5 },
    { "delay=0.5 delay_random=0.25", FIELD (delayRandom), 0.25 },
    { "delay=-1", FIELD (delay), 0 },
    // Playback.
    { "offset_random=100", FIELD (offsetRandom), 100 },
    { "count=2", FIELD (count), 2 },
    { "", FIELD (oneShot), 0 },
    { "loop_mode=one_shot", FIELD (oneShot), 1 },
    { "loopmode=one_shot", FIELD (oneShot), 1 },
    { "group=3 off_by=4", FIELD (group), 3 },
    { "group=3 off_by=4", FIELD (offBy), 4 },
    { "", FIELD (offMode), (double) SfzOffMode::fast },
    { "off_mode=normal", FIELD (offMode), (double) SfzOffMode::normal },
    { "", FIELD (polyphony), -1 },
    { "polyphony=2", FIELD (polyphony), 2 },
    { "note_polyphony=1", FIELD (notePolyphony), 1 },
    { "", FIELD (noteSelfmask), 1 },
    { "note_selfmask=off", FIELD (noteSelfmask), 0 },
    // Filter.
    { "", FIELD (cutoff), -1 },
    { "cutoff=1200", FIELD (cutoff), 1200 },
    { "cutoff=-5", FIELD (cutoff), 0 },
    { "", FIELD (filType), (double) Response::lowpass2Pole },
    { "fil_type=hpf_2p", FIELD (filType), (double) Response::highpass2Pole },
    { "fil_type=lpf_1p", FIELD (filType), (double) Response::lowpass1Pole },
    { "fil_type=bpf_2p", FIELD (filType), (double) Response::bandpass2Pole },
    { "filtype=hpf_1p", FIELD (filType), (double) Response::highpass1Pole },
    { "resonance=6", FIELD (resonance), 6 },
    { "fil_veltrack=2400", FIELD (filVeltrack), 2400 },
    { "fil_keytrack=100 fil_keycenter=a4", FIELD (filKeytrack), 100 },
    { "fil_keytrack=100 fil_keycenter=a4", FIELD (filKeycenter), 69 },
    { "fileg_attack=0.1 fileg_depth=1200", FIELD (fileg.attack), 0.1 },
    { "fileg_attack=0.1 fileg_depth=1200", FIELD (filegDepth), 1200 },
    { "", FIELD (fileg.sustainLevel), 1 },
    { "fileg_sustain=40", FIELD (fileg.sustainLevel), 0.4 },
    { "pitcheg_decay=0.3 pitcheg_depth=-200", FIELD (pitcheg.decay), 0.3 },
    { "pitcheg_decay=0.3 pitcheg_depth=-200", FIELD (pitchegDepth), -200 },
    { "pitcheg_release=2", FIELD (pitcheg.release), 2 },
};
#undef FIELD
} // namespace

// Out-of-range values fold into range: seq_length 0 becomes 1, hirand above 1 becomes 1, an
// overflowing exponent is clamped to 1, and an underflowing one, or a hugely negative one, gives
// 0. hichan 40 is held to 16, hibend 9000 to 8192, and amp_veltrack 300 to 100. trigger ignores
// case (Legato) and falls back to attack for unknown words. fileg_sustain 40 becomes the fraction
// 0.4.
TEST (SfzExtras, OpcodesBecomeRegionData)
{
    SfzFixture sfz;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + " -> " + c.fieldName);
        const auto regions = sfz.parse (juce::String ("<region> sample=a.wav ") + c.text);
        ASSERT_EQ (regions.size(), 1u);
        // 1e-4 covers float fields such as the 0.4 sustain level, which a float cannot hold
        // exactly.
        EXPECT_NEAR (c.field (regions[0].region.sfz()), c.expected, 1.0e-4);
    }
}

TEST (SfzExtras, KeysFollowTheControlOffsetsAndLevelsMerge)
{
    SfzFixture sfz;
    const auto regions = sfz.parse ("<control> octave_offset=1 note_offset=-1\n"
                                    "<global> sw_default=c2 cutoff=500\n"
                                    "<master> group=2\n"
                                    "<group> sw_last=c2 cutoff=800\n"
                                    "<region> sample=a.wav\n"
                                    "<region> sample=b.wav cutoff=900 group=5");
    ASSERT_EQ (regions.size(), 2u);
    // The control offsets add 12 - 1 = 11 keys, so c2, which is 36, becomes 47, whether it is
    // given in the group (sw_last) or in the global (sw_default).
    EXPECT_EQ (regions[0].region.sfz().swLast, 36 + 11);
    EXPECT_EQ (regions[0].region.sfz().swDefault, 36 + 11);
    // The group's cutoff of 800 replaces the global's 500; the second region's own 900 replaces
    // both, and its group=5 replaces the 2 set under <master>.
    EXPECT_FLOAT_EQ (regions[0].region.sfz().cutoff, 800.0f);
    EXPECT_EQ (regions[0].region.sfz().group, 2);
    EXPECT_FLOAT_EQ (regions[1].region.sfz().cutoff, 900.0f);
    EXPECT_EQ (regions[1].region.sfz().group, 5);
}

TEST (SfzExtras, VelocityCurvePointsAreSortedAndLaterLevelsWin)
{
    SfzFixture sfz;
    const auto regions = sfz.parse ("<group> amp_velcurve_127=1 amp_velcurve_64=0.2\n"
                                    "<region> sample=a.wav amp_velcurve_1=0.1 amp_velcurve_64=0.5 amp_velcurve_128=1 amp_velcurve_x=1 amp_velcurve_=1");
    ASSERT_EQ (regions.size(), 1u);
    // The points come back sorted by velocity, and the region's 64 replaces the group's. Velocity
    // 128 and names with no number or a non-number are left out; the group's 127 point is kept.
    const std::vector<std::pair<uint8_t, float>> expected { { 1, 0.1f }, { 64, 0.5f }, { 127, 1.0f } };
    EXPECT_EQ (regions[0].region.sfz().ampVelcurve, expected);
}

// Neighbouring regions share one copy of equal extras; one that differs in
// any opcode the extras read, in either order, must still get its own.
TEST (SfzExtras, NeighboursShareExtrasOnlyWhenTheyReadTheSame)
{
    SfzFixture sfz;
    const auto alone = sfz.parse ("<region> sample=a.wav");
    ASSERT_EQ (alone.size(), 1u);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + " -> " + c.fieldName);
        const auto defaults = c.field (alone[0].region.sfz());
        // Here the neighbour comes first; the region under test is second.
        const auto after = sfz.parse (juce::String ("<region> sample=b.wav key=61\n<region> sample=a.wav ") + c.text);
        // Here the region under test comes first, so a value held over from either side would
        // show.
        const auto before = sfz.parse (juce::String ("<region> sample=a.wav ") + c.text + "\n<region> sample=b.wav key=61");
        ASSERT_EQ (after.size(), 2u);
        ASSERT_EQ (before.size(), 2u);
        // The neighbour, differing only by key and sample, must read the lone region's default for
        // every field.
        EXPECT_NEAR (c.field (after[0].region.sfz()), defaults, 1.0e-4);
        EXPECT_NEAR (c.field (after[1].region.sfz()), c.expected, 1.0e-4);
        EXPECT_NEAR (c.field (before[0].region.sfz()), c.expected, 1.0e-4);
        EXPECT_NEAR (c.field (before[1].region.sfz()), defaults, 1.0e-4);
    }

    const auto regions = sfz.parse ("<control> note_offset=2\n"
                                    "<group> cutoff=500 sw_last=c2 amp_velcurve_64=0.5\n"
                                    "<region> sample=a.wav key=60\n"
                                    "<region> sample=b.wav key=62 volume=-3 cutoff=500\n"
                                    "<region> sample=c.wav amp_velcurve_64=0.25\n"
                                    "<region> sample=d.wav\n"
                                    "<control> note_offset=3\n"
                                    "<group> cutoff=500 sw_last=c2 amp_velcurve_64=0.5\n"
                                    "<region> sample=e.wav");
    ASSERT_EQ (regions.size(), 5u);
    // The second region differs only by key, volume and a cutoff equal to the group's, none of
    // which changes the extras, so both hold the same sfzExtras.
    EXPECT_EQ (regions[0].region.sfzExtras, regions[1].region.sfzExtras);
    EXPECT_NE (regions[1].region.sfzExtras, regions[2].region.sfzExtras);
    // The region's own 64 point replaces the group's, leaving 0.25 as its only point.
    EXPECT_FLOAT_EQ (regions[2].region.sfz().ampVelcurve[0].second, 0.25f);
    EXPECT_FLOAT_EQ (regions[3].region.sfz().ampVelcurve[0].second, 0.5f);
    // The first note_offset of 2 puts c2 at 38; the later <control> with 3 moves the last region's
    // c2 to 39.
    EXPECT_EQ (regions[3].region.sfz().swLast, 38);
    EXPECT_EQ (regions[4].region.sfz().swLast, 39);
}

TEST (SfzExtras, UsageCountsHonouredAndIgnoredOpcodesPerRegion)
{
    SfzFixture sfz;
    const auto file = sfz.write ("main.sfz", "<control> note_offset=1 set_cc1=20\n"
                                             "<group> cutoff=500 ampeg_release=1 amplfo_freq=5\n"
                                             "<region> sample=a.wav cutoff=800 amp_velcurve_1=0.1 amp_velcurve_127=1\n"
                                             "<region> sample=b.wav lokey=10 seq_length=2\n"
                                             "<region> sample=c.wav trigger=release cutoff=1\n");
    // The trigger=release region is kept too, so all three regions are returned while usage is
    // filled.
    SfzOpcodeUsage usage;
    EXPECT_EQ (parseSfzFile (file, usage).size(), 3u);

    // amplfo_freq is given once in the group but counted once for each of the three regions it
    // reaches; ignoredTotal sums these counts.
    const std::map<std::string, int> ignored { { "amplfo_freq", 3 } };
    EXPECT_EQ (usage.ignored, ignored);
    EXPECT_EQ (usage.ignoredTotal(), 3);
    // note_offset, set_cc1, ampeg_release, sample and cutoff (given at two
    // levels, counted once per region) in all three regions; two velocity
    // curve points, lokey, seq_length and trigger in one each.
    EXPECT_EQ (usage.honoured, 20);
}
