// Orchestral presets of real banks beside FluidSynth's render of the same
// notes: the balance of the spectrum and the level's course over a note,
// each with the overall level set aside (support/RenderDistance.h defines
// both distances). Each bank's cases are one MIDI file, played once by each
// side.
#include "RenderRig.h"

#include "support/FluidSynthRender.h"
#include "support/MidiFileWriter.h"
#include "support/RenderDistance.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <iostream>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
constexpr int rate = (int) RenderRig::sampleRate;
constexpr int ticksPerSecond = 960; // 480 ticks a beat at 120 beats a minute
constexpr double slotSeconds = 2.0; // a note, its release, and room for its tail
constexpr double heldSeconds = 1.2;

// The spectrum is taken over the held note after its onset; the level
// envelope over the whole note and the first 0.3 s of its release.
constexpr double spectrumFrom = 0.1;
constexpr double envelopeFor = heldSeconds + 0.3;

// The aim for every case: within 3 dB of FluidSynth's spectral balance and
// 2 dB of its level's course.
constexpr double spectralLimitDb = 3.0;
constexpr double envelopeLimitDb = 2.0;

// What each bank holds. FluidR3_GM meets the aim in every case. TimGM6mb's
// layered string presets do not at their middle and high keys: one layer
// plays a synthetic string recording up to 34 semitones below its pitch,
// where linear interpolation leaves images that lift 8-16 kHz by 8-20 dB
// (FluidSynth interpolates over four points; played with its linear
// interpolation it shows the same lift), and FluidSynth scales every
// initial attenuation by 0.4 as the sound cards the banks were made on did,
// which balances the layers differently. That bank is held where it stands:
// its count within the aim may not fall, its means and worst case not grow.
struct BankAim
{
    const char* path;
    int casesWithinAim; // all of them: each case is checked on its own
    double meanSpectralDb, meanEnvelopeDb, worstSpectralDb, worstEnvelopeDb;
    Interpolation interpolation = Interpolation::linear;
};
const BankAim fluidR3 { "/usr/share/sounds/sf2/FluidR3_GM.sf2", 60, 0.4, 0.8, spectralLimitDb, envelopeLimitDb };
const BankAim timGm6mb { "/usr/share/sounds/sf2/TimGM6mb.sf2", 54, 1.3, 1.0, 4.8, 2.2 };

// The same banks with the voices reading their recordings through the
// cubic, the curve FluidSynth's default interpolation follows, so that what
// is left is the sound model alone. TimGM6mb's images are gone then; one
// case stays a little outside the level aim: the high slow-strings note at
// velocity 64, whose two layers FluidSynth balances by its 0.4 attenuation
// scale.
const BankAim fluidR3Cubic { "/usr/share/sounds/sf2/FluidR3_GM.sf2", 60, 0.2, 0.8, spectralLimitDb, envelopeLimitDb, Interpolation::cubic };
const BankAim timGm6mbCubic { "/usr/share/sounds/sf2/TimGM6mb.sf2", 59, 0.6, 1.0, 2.8, 2.2, Interpolation::cubic };

struct Preset
{
    const char* name;
    int program;
    int keys[3]; // low, middle and high in the instrument's range
};

// Strings, slow strings, violin, cello, trumpet, trombone, French horn,
// flute, oboe, clarinet: General MIDI programs.
const Preset presets[] = {
    { "Strings", 48, { 48, 60, 72 } },
    { "Slow Strings", 49, { 48, 60, 72 } },
    { "Violin", 40, { 60, 67, 76 } },
    { "Cello", 42, { 36, 48, 60 } },
    { "Trumpet", 56, { 58, 65, 72 } },
    { "Trombone", 57, { 41, 50, 58 } },
    { "French Horn", 60, { 45, 53, 62 } },
    { "Flute", 73, { 67, 74, 81 } },
    { "Oboe", 68, { 62, 69, 76 } },
    { "Clarinet", 71, { 50, 58, 67 } },
};
const int velocities[] = { 64, 112 };

struct Case
{
    const Preset* preset;
    int key, velocity;
};

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const auto& preset : presets)
        for (const int key : preset.keys)
            for (const int velocity : velocities)
                cases.push_back ({ &preset, key, velocity });
    return cases;
}

// Every case one after the other on channel 1, each after its program change.
juce::MidiMessageSequence sequenceInSeconds (const std::vector<Case>& cases)
{
    juce::MidiMessageSequence sequence;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const double start = (double) i * slotSeconds;
        sequence.addEvent (juce::MidiMessage::programChange (1, cases[i].preset->program), start);
        sequence.addEvent (juce::MidiMessage::noteOn (1, cases[i].key, (juce::uint8) cases[i].velocity), start);
        sequence.addEvent (juce::MidiMessage::noteOff (1, cases[i].key), start + heldSeconds);
    }
    return sequence;
}

juce::File writeMidiFile (const juce::MidiMessageSequence& sequence, const juce::File& file)
{
    MidiFileWriter midi;
    const int track = midi.addTrack();
    for (const auto* holder : sequence)
        midi.add (track, (int) std::lround (holder->message.getTimeStamp() * ticksPerSecond), holder->message);
    midi.writeTo (file, 0);
    return file;
}

struct Distances
{
    double spectral = 0.0, envelope = 0.0;
};

Distances compareSlot (const juce::AudioBuffer<float>& ours, const juce::AudioBuffer<float>& theirs, size_t slot)
{
    const int start = (int) ((double) slot * slotSeconds * rate);
    const int spectrumStart = start + (int) (spectrumFrom * rate);
    const int spectrumLength = (int) ((heldSeconds - spectrumFrom) * rate);
    const int envelopeLength = (int) (envelopeFor * rate);
    return { levelNormalisedDistanceDb (thirdOctaveBandsDb (ours, spectrumStart, spectrumLength, rate),
                                        thirdOctaveBandsDb (theirs, spectrumStart, spectrumLength, rate)),
             levelNormalisedDistanceDb (levelEnvelopeDb (ours, start, envelopeLength, rate),
                                        levelEnvelopeDb (theirs, start, envelopeLength, rate)) };
}

void compareBank (const BankAim& aim)
{
    const juce::File bank (aim.path);
    if (! bank.existsAsFile())
    {
        std::cout << "[ figures  ] " << bank.getFullPathName() << " is not installed\n";
        return;
    }

    TemporaryHome home;
    const auto work = home.home().getChildFile ("work");
    work.createDirectory();

    const auto cases = allCases();
    const auto sequence = sequenceInSeconds (cases);
    const auto peer = renderWithFluidSynth (bank, writeMidiFile (sequence, work.getChildFile ("cases.mid")), work, { rate });
    ASSERT_TRUE (peer.ok) << peer.run.errors;
    const int length = (int) (cases.size() * slotSeconds * rate);
    ASSERT_GE (peer.wav.audio.getNumSamples(), length - (int) ((slotSeconds - envelopeFor) * rate));
    juce::AudioBuffer<float> theirs (2, length);
    theirs.clear();
    for (int channel = 0; channel < 2; ++channel)
        theirs.copyFrom (channel, 0, peer.wav.audio, std::min (channel, peer.wav.audio.getNumChannels() - 1), 0, std::min (length, peer.wav.audio.getNumSamples()));
    const auto ours = renderSequence (bank, sequence, length, aim.interpolation);

    std::cout << "[ figures  ] " << bank.getFileName() << ": distance to FluidSynth, dB (spectral | level envelope)\n";
    const bool everyCase = aim.casesWithinAim == (int) cases.size();
    Distances worst, sum;
    int withinAim = 0;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        const auto d = compareSlot (ours, theirs, i);
        if (everyCase)
        {
            EXPECT_LE (d.spectral, spectralLimitDb) << bank.getFileName() << " " << c.preset->name << " key " << c.key << " velocity " << c.velocity;
            EXPECT_LE (d.envelope, envelopeLimitDb) << bank.getFileName() << " " << c.preset->name << " key " << c.key << " velocity " << c.velocity;
        }
        std::cout << "[ figures  ]   " << std::left << std::setw (13) << c.preset->name << " key " << std::setw (3) << c.key
                  << " vel " << std::setw (3) << c.velocity << std::right << std::fixed << std::setprecision (2) << std::setw (7)
                  << d.spectral << " |" << std::setw (6) << d.envelope << "\n";
        sum.spectral += d.spectral;
        sum.envelope += d.envelope;
        worst.spectral = std::max (worst.spectral, d.spectral);
        worst.envelope = std::max (worst.envelope, d.envelope);
        withinAim += d.spectral <= spectralLimitDb && d.envelope <= envelopeLimitDb ? 1 : 0;
    }
    const Distances mean { sum.spectral / (double) cases.size(), sum.envelope / (double) cases.size() };
    std::cout << "[ figures  ] " << bank.getFileName() << ": mean " << mean.spectral << " | " << mean.envelope << ", worst "
              << worst.spectral << " | " << worst.envelope << "; " << withinAim << " of " << cases.size()
              << " cases within " << spectralLimitDb << " | " << envelopeLimitDb << std::endl;
    EXPECT_GE (withinAim, aim.casesWithinAim) << bank.getFileName();
    EXPECT_LE (mean.spectral, aim.meanSpectralDb) << bank.getFileName();
    EXPECT_LE (mean.envelope, aim.meanEnvelopeDb) << bank.getFileName();
    EXPECT_LE (worst.spectral, aim.worstSpectralDb) << bank.getFileName();
    EXPECT_LE (worst.envelope, aim.worstEnvelopeDb) << bank.getFileName();
    std::cout.copyfmt (std::ios (nullptr));
}
} // namespace

TEST (RealBankComparison, OrchestralPresetsSoundAsFluidSynthPlaysThem)
{
    if (! fluidSynthInstalled())
        GTEST_SKIP() << "fluidsynth is not installed";
    compareBank (fluidR3);
    compareBank (timGm6mb);
}

TEST (RealBankComparison, AtEqualInterpolationOrchestralPresetsSoundAsFluidSynthPlaysThem)
{
    if (! fluidSynthInstalled())
        GTEST_SKIP() << "fluidsynth is not installed";
    compareBank (fluidR3Cubic);
    compareBank (timGm6mbCubic);
}

// The measure itself: blind to gain, not to timbre or timing.
TEST (RealBankComparison, DistancesSetGainAsideButSeeTimbreAndTiming)
{
    const int length = 2 * rate;
    const auto note = [&] (double gain, double brightness, double onsetSeconds)
    {
        juce::AudioBuffer<float> sound (2, length);
        sound.clear();
        for (int i = (int) (onsetSeconds * rate); i < (int) (1.5 * rate); ++i)
        {
            const double t = (double) i / rate;
            double value = 0.0;
            for (int harmonic = 1; harmonic <= 12; ++harmonic)
                value += std::pow (brightness, harmonic - 1) / harmonic * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * harmonic * t);
            for (int channel = 0; channel < 2; ++channel)
                sound.setSample (channel, i, (float) (gain * 0.2 * value));
        }
        return sound;
    };
    // The spectrum over a stretch where every variant holds its note, as the
    // real cases take it after the onset; the envelope over everything.
    const auto distances = [&] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        const int from = rate / 2, steady = (int) (0.9 * rate);
        return Distances { levelNormalisedDistanceDb (thirdOctaveBandsDb (a, from, steady, rate), thirdOctaveBandsDb (b, from, steady, rate)),
                           levelNormalisedDistanceDb (levelEnvelopeDb (a, 0, length, rate), levelEnvelopeDb (b, 0, length, rate)) };
    };

    const auto reference = note (1.0, 1.0, 0.0);
    const auto quieter = distances (reference, note (0.1, 1.0, 0.0));
    EXPECT_NEAR (quieter.spectral, 0.0, 1.0e-6);
    EXPECT_NEAR (quieter.envelope, 0.0, 1.0e-6);

    const auto darker = distances (reference, note (1.0, 0.7, 0.0));
    EXPECT_GT (darker.spectral, spectralLimitDb);
    EXPECT_LT (darker.envelope, envelopeLimitDb);

    const auto later = distances (reference, note (1.0, 1.0, 0.3));
    EXPECT_LT (later.spectral, 0.1);
    EXPECT_GT (later.envelope, envelopeLimitDb);
}
