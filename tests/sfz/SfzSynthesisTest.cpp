/*
 * Checks that SFZ filter and envelope opcodes end up in a region's RegionSynthesis. Each case
 * appends opcodes to a one-region text, parses it, and reads one field through a lambda. The field
 * is then compared with the expected number, within a tolerance that grows with that number.
 */
#include "banks/sfz/SfzReader.h"
#include "support/SfzFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace quenvar;
using quenvar::test::SfzFixture;

namespace
{
using Field = std::function<double (const RegionSynthesis&)>;

// Expands to two initializers, the member's spelled-out name and a lambda that reads it as a
// double, so one use fills both fieldName and field. The member may be a path such as
// modEnvelope.attack, and enum fields like filterResponse go through the same cast.
#define SYNTH(member) #member, [](const RegionSynthesis& s) { return (double) s.member; }

struct Case
{
    const char* text; // written after "<region> sample=a.wav "
    const char* fieldName;
    Field field;
    // Filter responses are written as their enum value cast to double, so they pass through the
    // same numeric check as every other field.
    double expected;
};

// Cents above 8.176 Hz, matching what the cutoff cases expect: 8.176 gives 0, and 1000 gives 1200
// * log2 (122.31), about 8321.
double cents (double hertz)
{
    return 1200.0 * std::log2 (hertz / 8.176);
}

using Response = RegionSynthesis::FilterResponse;

// The SFZ filter and envelope opcodes land in the fields the voice applies
// to every format; a region without a cutoff keeps the open filter.
const Case cases[] = {
    { "", SYNTH (filterCutoffCents), 13500 },
    { "fil_type=hpf_2p", SYNTH (filterCutoffCents), 13500 },
    { "cutoff=1000", SYNTH (filterCutoffCents), cents (1000) },
    { "cutoff=8.176", SYNTH (filterCutoffCents), 0 },
    { "cutoff=1000", SYNTH (filterResponse), (double) Response::lowpass2Pole },
    { "cutoff=1000 fil_type=lpf_1p", SYNTH (filterResponse), (double) Response::lowpass1Pole },
    { "cutoff=1000 fil_type=hpf_2p", SYNTH (filterResponse), (double) Response::highpass2Pole },
    { "cutoff=1000 fil_type=bpf_2p", SYNTH (filterResponse), (double) Response::bandpass2Pole },
    { "cutoff=1000 filtype=hpf_1p", SYNTH (filterResponse), (double) Response::highpass1Pole },
    { "cutoff=1000 fil_type=brf_2p", SYNTH (filterResponse), (double) Response::bandreject2Pole },
    { "cutoff=1000 resonance=6", SYNTH (filterResonanceCb), 60 },
    { "cutoff=1000 fil_keytrack=100 fil_keycenter=c5", SYNTH (filterKeytrackCents), 100 },
    { "cutoff=1000 fil_keytrack=100 fil_keycenter=c5", SYNTH (filterKeyCentre), 72 },
    { "cutoff=1000 fil_veltrack=2400", SYNTH (filterVeltrackCents), 2400 },
    { "fil_veltrack=2400", SYNTH (filterVeltrackCents), 0 },
    { "cutoff=500 fileg_depth=1200 fileg_attack=0.5 fileg_decay=1 fileg_sustain=25 fileg_release=2", SYNTH (modEnvToFilterFc), 1200 },
    { "cutoff=500 fileg_depth=1200 fileg_attack=0.5 fileg_decay=1 fileg_sustain=25 fileg_release=2", SYNTH (modEnvelope.attack), 0.5 },
    { "cutoff=500 fileg_depth=1200 fileg_attack=0.5 fileg_decay=1 fileg_sustain=25 fileg_release=2", SYNTH (modEnvelope.sustainLevel), 0.25 },
    { "cutoff=500 fileg_depth=1200 fileg_attack=0.5 fileg_decay=1 fileg_sustain=25 fileg_release=2", SYNTH (modEnvelope.release), 2 },
    { "fileg_depth=1200", SYNTH (modEnvToFilterFc), 0 },
    { "pitcheg_depth=-100 pitcheg_delay=0.1 pitcheg_hold=0.2", SYNTH (modEnvToPitch), -100 },
    { "pitcheg_depth=-100 pitcheg_delay=0.1 pitcheg_hold=0.2", SYNTH (modEnvelope.delay), 0.1 },
    { "pitcheg_depth=-100 pitcheg_delay=0.1 pitcheg_hold=0.2", SYNTH (modEnvelope.hold), 0.2 },
    { "pitcheg_depth=-100 pitcheg_delay=0.1 pitcheg_hold=0.2", SYNTH (modEnvToFilterFc), 0 },
    // Both envelopes: one shape (the filter's) drives both depths.
    { "cutoff=500 fileg_depth=600 fileg_attack=0.3 pitcheg_depth=50 pitcheg_attack=0.9", SYNTH (modEnvelope.attack), 0.3 },
    { "cutoff=500 fileg_depth=600 fileg_attack=0.3 pitcheg_depth=50 pitcheg_attack=0.9", SYNTH (modEnvToPitch), 50 },
    { "cutoff=500 fileg_depth=600 fileg_attack=0.3 pitcheg_depth=50 pitcheg_attack=0.9", SYNTH (modEnvToFilterFc), 600 },
    { "pitcheg_attack=0.9", SYNTH (modEnvelope.attack), 0 },
    // Start levels, in percent of the envelope's range.
    { "cutoff=500 fileg_depth=600 fileg_start=25", SYNTH (modEnvelope.startLevel), 0.25 },
    { "pitcheg_depth=50 pitcheg_start=150", SYNTH (modEnvelope.startLevel), 1 },
    { "cutoff=500 fileg_depth=600", SYNTH (modEnvelope.startLevel), 0 },
};

} // namespace

TEST (SfzSynthesis, FilterAndEnvelopeOpcodesFillTheRegionsSynthesis)
{
    SfzFixture sfz;
    for (const auto& c : cases)
    {
        const auto regions = sfz.parse (juce::String ("<region> sample=a.wav ") + c.text);
        // Each case's text holds exactly one region header, so any other count means the appended
        // opcodes broke the parse.
        ASSERT_EQ (regions.size(), 1u) << c.text;
        // The tolerance is a thousandth of the expected value but never below 0.001. For example,
        // 13500 allows 13.5, the 1000 Hz cutoff allows about 8.3, and a 0.25 sustain level allows
        // 0.001.
        EXPECT_NEAR (c.field (regions[0].region.synthesis), c.expected, 1.0e-3 * std::max (1.0, std::abs (c.expected)))
            << c.text << ": " << c.fieldName;
    }
}
