#include "SfzRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
double decibels (double db)
{
    return std::pow (10.0, db / 20.0);
}

double squared (double x)
{
    return x * x;
}

// A region over a constant 0.5 with the opcodes; key 60 unless given, held,
// after controller 20 is set. Returns the output's gain over the sample at
// `atSeconds`.
double gainHeard (const juce::String& opcodes, int velocity, int key = 60, int controller20 = 0, double atSeconds = 0.03)
{
    SfzRig sfz;
    sfz.level ("c");
    sfz.load ("<region> sample=c.wav loop_mode=loop_continuous " + opcodes + "\n");
    const auto sound = sfz.play (samplesAt48k (atSeconds) + 1,
                                 { { juce::MidiMessage::controllerEvent (1, 20, controller20), 0 }, { keyOn (key, velocity), 0 } });
    return sound.getSample (0, samplesAt48k (atSeconds)) / 0.5;
}
} // namespace

// Velocity, key and envelope opcodes each give the level the format says;
// a region that says nothing keeps the player's own velocity curve.
TEST (SfzAmplitude, LevelsFollowVelocityKeyAndEnvelopeOpcodes)
{
    struct Case
    {
        const char* opcodes;
        int velocity, key, controller20;
        double atSeconds, gain;
    };
    const double v64 = 64.0 / 127.0;
    const Case cases[] = {
        { "", 64, 60, 0, 0.03, std::pow (v64, 1.4) },
        { "amp_veltrack=0", 64, 60, 0, 0.03, 1.0 },
        { "amp_veltrack=100", 64, 60, 0, 0.03, squared (v64) },
        { "amp_veltrack=50", 64, 60, 0, 0.03, 1.0 - 0.5 * (1.0 - squared (v64)) },
        { "amp_veltrack=-100", 127, 60, 0, 0.03, 0.0 },
        { "amp_velcurve_64=0.25", 64, 60, 0, 0.03, 0.25 },
        { "amp_velcurve_64=0.25", 32, 60, 0, 0.03, 0.125 },
        { "amp_velcurve_64=0.25", 96, 60, 0, 0.03, 0.25 + 0.75 * 32.0 / 63.0 },
        { "amp_velcurve_64=0.25 amp_velcurve_127=0.5", 127, 60, 0, 0.03, 0.5 },
        { "amp_keytrack=-1", 127, 66, 0, 0.03, decibels (-6.0) },
        { "amp_keytrack=-1 amp_keycenter=70", 127, 66, 0, 0.03, decibels (4.0) },
        { "volume=-6", 127, 60, 0, 0.03, decibels (-6.0) },
        { "ampeg_attack=1 ampeg_start=50", 127, 60, 0, 0.0, 0.5 },
        { "ampeg_attack=1 ampeg_start=50", 127, 60, 0, 0.5, 0.75 },
        { "ampeg_attack=1 ampeg_vel2attack=-1", 127, 60, 0, 0.03, 1.0 },
        { "ampeg_attack=1 ampeg_vel2attack=-1 amp_veltrack=0", 1, 60, 0, 0.25, 0.25 / (1.0 - 1.0 / 127.0) },
        { "ampeg_decay=0.01 ampeg_sustain=100 ampeg_vel2sustain=-60", 127, 60, 0, 0.2, 0.4 },
        { "ampeg_delay=0.1", 127, 60, 0, 0.05, 0.0 },
        { "ampeg_attackcc20=1", 127, 60, 127, 0.25, 0.25 },
        { "ampeg_attackcc20=1", 127, 60, 0, 0.03, 1.0 },
        { "ampeg_delaycc20=0.2", 127, 60, 127, 0.1, 0.0 },
        { "ampeg_decay=0.01 ampeg_sustaincc20=-50", 127, 60, 127, 0.2, 0.5 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (gainHeard (c.opcodes, c.velocity, c.key, c.controller20, c.atSeconds), c.gain, 0.01)
            << c.opcodes << " velocity " << c.velocity << " key " << c.key << " cc20 " << c.controller20 << " at " << c.atSeconds << " s";
}

// Two velocity layers cross over the whole range: at the midpoint each is
// at the gain its curve gives (power: sqrt(1/2); gain: 1/2), the layers
// measured apart by pitch.
TEST (SfzAmplitude, VelocityAndKeyCrossfadesGiveTheirCurvesGains)
{
    struct Case
    {
        const char* curve;
        const char* fadeIn; // of the 440 Hz layer
        const char* fadeOut; // of the 220 Hz layer
        int velocity, key;
        double in, out;
    };
    const Case cases[] = {
        { "xf_velcurve=power", "xfin_lovel=0 xfin_hivel=100", "xfout_lovel=0 xfout_hivel=100", 50, 60, std::sqrt (0.5), std::sqrt (0.5) },
        { "xf_velcurve=gain", "xfin_lovel=0 xfin_hivel=100", "xfout_lovel=0 xfout_hivel=100", 50, 60, 0.5, 0.5 },
        { "xf_velcurve=gain", "xfin_lovel=0 xfin_hivel=100", "xfout_lovel=0 xfout_hivel=100", 25, 60, 0.25, 0.75 },
        { "xf_velcurve=gain", "xfin_lovel=0 xfin_hivel=100", "xfout_lovel=0 xfout_hivel=100", 120, 60, 1.0, 0.0 },
        { "xf_keycurve=power", "xfin_lokey=50 xfin_hikey=70", "xfout_lokey=50 xfout_hikey=70", 127, 60, std::sqrt (0.5), std::sqrt (0.5) },
        { "xf_keycurve=gain", "xfin_lokey=50 xfin_hikey=70", "xfout_lokey=50 xfout_hikey=70", 127, 55, 0.25, 0.75 },
    };

    for (const auto& c : cases)
    {
        SfzRig sfz;
        sfz.tone ("a", 220);
        sfz.tone ("b", 440);
        sfz.load (juce::String ("<group> loop_mode=loop_continuous amp_veltrack=0 pitch_keytrack=0 ") + c.curve
                  + "\n<region> sample=b.wav " + c.fadeIn + "\n<region> sample=a.wav " + c.fadeOut + "\n");
        const auto sound = sfz.play (samplesAt48k (0.2), { { keyOn (c.key, c.velocity), 0 } });
        EXPECT_NEAR (toneAt (sound, 2000, samplesAt48k (0.15), 440) / 0.5, c.in, 0.02) << c.curve << " " << c.velocity << " " << c.key;
        EXPECT_NEAR (toneAt (sound, 2000, samplesAt48k (0.15), 220) / 0.5, c.out, 0.02) << c.curve << " " << c.velocity << " " << c.key;
    }
}

// delay starts the region late; delay_random adds up to its amount, and
// amp_random and pitch_random spread notes within their ranges.
TEST (SfzAmplitude, DelayAndRandomAmountsStayWithinTheirRanges)
{
    SfzRig delayed;
    delayed.level ("c");
    delayed.load ("<region> sample=c.wav loop_mode=loop_continuous delay=0.25\n");
    const auto sound = delayed.play (samplesAt48k (0.4), { { keyOn (60), 0 } });
    EXPECT_NEAR (firstSampleAbove (sound.getReadPointer (0), sound.getNumSamples(), 0.01f), samplesAt48k (0.25), 2);

    SfzRig spread;
    spread.tone ("a", 220);
    spread.load ("<region> sample=a.wav loop_mode=loop_continuous ampeg_release=0.005 amp_random=6 pitch_random=100 delay_random=0.05\n");
    double lowest = 1.0e9, highest = 0.0, quietest = 1.0e9, loudest = 0.0;
    for (int i = 0; i < 16; ++i)
    {
        const auto note = spread.play (samplesAt48k (0.2), { { keyOn (60), 0 }, { keyOff (60), samplesAt48k (0.18) } });
        const int start = firstSampleAbove (note.getReadPointer (0), note.getNumSamples(), 0.001f);
        EXPECT_GE (start, 0);
        EXPECT_LE (start, samplesAt48k (0.05) + 1);
        const double hz = pitchOf (note, samplesAt48k (0.06), samplesAt48k (0.1));
        const double level = levelOf (note, samplesAt48k (0.06), samplesAt48k (0.1)) / (0.5 / std::sqrt (2.0));
        lowest = std::min (lowest, hz);
        highest = std::max (highest, hz);
        quietest = std::min (quietest, level);
        loudest = std::max (loudest, level);
        spread.play (samplesAt48k (0.02));
    }
    EXPECT_GE (lowest, 220.0 * std::pow (2.0, -1.0 / 12.0) - 0.5);
    EXPECT_LE (highest, 220.0 * std::pow (2.0, 1.0 / 12.0) + 0.5);
    EXPECT_GT (highest - lowest, 10.0) << "the pitch varies";
    EXPECT_GE (quietest, 0.98);
    EXPECT_LE (loudest, decibels (6.0) + 0.02);
    EXPECT_GT (loudest / quietest, decibels (2.0)) << "the level varies";
}

// A bank can ask for any gain (a typo, a damaged file): past about 770 dB a
// float gain is infinite and a silent sample times it is NaN, which the room
// would keep sounding after the note and after a change to a sane
// instrument. Whatever a bank asks, every sample stays finite.
TEST (SfzAmplitude, AbsurdGainsStayFinite)
{
    const char* regions[] = {
        "<region> sample=a.wav volume=771\n",
        "<region> sample=a.wav volume=2000 amplitude=100\n",
        "<region> sample=a.wav volume=400 volume_oncc7=1000\n",
        "<region> sample=a.wav ampeg_sustain=100 ampeg_attack=0.001 volume=900 ampeg_release=0.01\n",
    };
    for (const auto* region : regions)
    {
        SfzRig sfz;
        sfz.tone ("a", 220);
        sfz.load (region);
        const auto sound = sfz.play (samplesAt48k (0.3), { { keyOn (60, 100), 0 }, { keyOff (60), samplesAt48k (0.1) } });

        bool finite = true;
        for (int channel = 0; channel < sound.getNumChannels(); ++channel)
            for (int i = 0; i < sound.getNumSamples(); ++i)
                finite = finite && std::isfinite (sound.getSample (channel, i));
        EXPECT_TRUE (finite) << region;
    }
}
