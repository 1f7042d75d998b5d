// The SoundFont synthesis model beside FluidSynth: small generated banks that
// each use one part of it (filter, modulation envelope, LFOs, key scaling,
// modulators), played by velmora-render and by fluidsynth, both renders
// measured the same way.
#include "RenderToolRig.h"

#include "measure/SoundMeasure.h"
#include "support/FluidSynthRender.h"
#include "support/MidiFileWriter.h"
#include "support/Sf2Writer.h"
#include "support/SyntheticBank.h"
#include "voice/ControllerCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
constexpr int rate = 44100;
constexpr int ticksPerSecond = 960; // 480 per quarter at 120 bpm
constexpr int hop = 441; // measurements every 10 ms
using W = Sf2Writer;

enum class Source
{
    sine, // 441 Hz at key 69
    saw, // 110.25 Hz at key 69
    noise,
};

std::vector<int16_t> framesOf (Source source)
{
    if (source == Source::sine)
        return sineTable (rate, 100.0, 0.5f);
    if (source == Source::saw)
        return sawTable (rate, 400.0, 0.5f);

    std::vector<int16_t> noise ((size_t) (3 * rate));
    uint32_t state = 12345;
    for (auto& n : noise)
    {
        state = state * 1664525u + 1013904223u;
        n = (int16_t) std::lround (((double) (state >> 8) / 8388608.0 - 1.0) * 0.3 * 32767.0);
    }
    return noise;
}

struct Bank
{
    Source source = Source::sine;
    std::vector<W::Generator> generators;
    std::vector<Modulator> modulators; // the instrument zone's own
    std::vector<W::Generator> instrumentGlobal, preset; // generators of the other levels
};

// What few banks need beside a Bank.
struct BankExtras
{
    // A stereo recording: two zones, its left and right channel, each with
    // the bank's generators and modulators and placed at its own side.
    bool stereo = false;
    std::vector<Modulator> presetModulators; // the preset zone's own
};

struct Controller
{
    double seconds;
    int number, value; // number: a controller, or pitchWheel (value 0..16383)
};

constexpr int pitchWheel = 128;

struct Performance
{
    int key = 69, velocity = 127;
    double seconds = 2.0;
    std::vector<Controller> controllers;
};

// Timecents of a stage time, cents of an LFO frequency.
int timecents (double seconds)
{
    return (int) std::lround (1200.0 * std::log2 (seconds));
}

int lfoCents (double hertz)
{
    return (int) std::lround (1200.0 * std::log2 (hertz / 8.176));
}

struct SynthesisPeer : FluidSynthPeerTool
{
    juce::AudioBuffer<float> ours, theirs;

    // Renders the performance of the bank both ways; false (with a failure
    // recorded) when either renderer fails.
    bool render (const Bank& bank, const Performance& performance, const BankExtras& extras = {})
    {
        W sf2;
        auto frames = framesOf (bank.source);
        const auto length = (uint32_t) frames.size();
        const int sample = extras.stereo ? sf2.addStereoSample (frames, frames, rate, 69, 0, length)
                                         : sf2.addSample (std::move (frames), rate, 69, 0, length);
        std::vector<W::Zone> zones;
        if (! bank.instrumentGlobal.empty())
            zones.push_back (bank.instrumentGlobal);
        const int firstZone = (int) zones.size();
        for (int channel = 0; channel < (extras.stereo ? 2 : 1); ++channel)
        {
            W::Zone zone { W::gen (sf2::sampleModes, 1) };
            if (extras.stereo)
                zone.push_back (W::gen (sf2::pan, channel == 0 ? -500 : 500));
            zone.insert (zone.end(), bank.generators.begin(), bank.generators.end());
            zone.push_back (W::sample (sample + channel));
            zones.push_back (zone);
        }
        const int instrument = sf2.addInstrument ("Tone", zones);
        for (int zone = firstZone; zone < (int) zones.size(); ++zone)
            for (const auto& m : bank.modulators)
                sf2.addInstrumentModulator (instrument, zone, m);
        W::Zone presetZone = bank.preset;
        presetZone.push_back (W::instrument (instrument));
        const int preset = sf2.addPreset ("Tone", 0, 0, { presetZone });
        for (const auto& m : extras.presetModulators)
            sf2.addPresetModulator (preset, 0, m);
        const auto bankFile = work.getChildFile ("tone.sf2");
        if (! sf2.writeTo (bankFile))
            return false;

        MidiFileWriter midi;
        const int track = midi.addTrack();
        for (const auto& c : performance.controllers)
        {
            const int tick = (int) std::lround (c.seconds * ticksPerSecond);
            if (c.number == pitchWheel)
                midi.add (track, tick, juce::MidiMessage::pitchWheel (1, c.value));
            else
                midi.controller (track, tick, 1, c.number, c.value);
        }
        midi.note (track, 0, (int) std::lround (performance.seconds * ticksPerSecond), 1, performance.key, performance.velocity);
        const auto song = work.getChildFile ("song.mid");
        if (! midi.writeTo (song, 0))
            return false;

        return renderBoth (bankFile, song, rate, ours, theirs);
    }
};

// ---- measurements -------------------------------------------------------

// A track of one value every 10 ms over `seconds`, each from a window
// starting there.
template <typename Measure>
std::vector<double> track (const juce::AudioBuffer<float>& audio, double seconds, int window, Measure measure)
{
    std::vector<double> values;
    const int end = std::min (audio.getNumSamples(), (int) (seconds * rate)) - window;
    for (int at = 0; at < end; at += hop)
        values.push_back (measure (audio.getReadPointer (0) + at, window));
    return values;
}

std::vector<double> pitchCents (const juce::AudioBuffer<float>& audio, double seconds)
{
    return track (audio, seconds, 1024, [] (const float* s, int n)
                  { return 1200.0 * std::log2 (std::max (fundamentalFrequency (s, n, rate), 1.0) / 441.0); });
}

std::vector<double> levelDb (const juce::AudioBuffer<float>& audio, double seconds)
{
    return track (audio, seconds, 441, [] (const float* s, int n)
                  { return 20.0 * std::log10 (std::max (rms (s, n), 1.0e-9f)); });
}

std::vector<double> brightnessOctaves (const juce::AudioBuffer<float>& audio, double seconds)
{
    return track (audio, seconds, 2048, [] (const float* s, int n)
                  { return std::log2 (std::max (spectralCentroid (s, n, rate), 1.0)); });
}

double secondsAt (size_t index)
{
    return (double) index * hop / rate;
}

// The time the track first crosses the level (rising or falling) at or after
// `fromSeconds`, interpolated between points; -1 when it never does.
double crossing (const std::vector<double>& values, double level, bool rising, double fromSeconds = 0.0)
{
    for (size_t i = std::max<size_t> (1, (size_t) (fromSeconds * rate / hop)); i < values.size(); ++i)
    {
        const bool crossed = rising ? values[i - 1] < level && values[i] >= level : values[i - 1] > level && values[i] <= level;
        if (crossed)
            return secondsAt (i - 1) + (level - values[i - 1]) / (values[i] - values[i - 1]) * hop / rate;
    }
    return -1.0;
}

struct Swing
{
    double rateHz = 0.0, depth = 0.0; // depth: half the peak-to-peak
};

// Rate and depth of a periodic swing of the track between two times.
Swing swingOf (const std::vector<double>& values, double from, double to)
{
    const auto first = (size_t) (from * rate / hop), last = std::min (values.size(), (size_t) (to * rate / hop));
    const std::vector<double> part (values.begin() + (long) first, values.begin() + (long) last);
    const auto [low, high] = std::minmax_element (part.begin(), part.end());
    const double middle = (*low + *high) / 2.0;

    std::vector<double> ups;
    for (size_t i = 1; i < part.size(); ++i)
        if (part[i - 1] < middle && part[i] >= middle)
            ups.push_back ((double) i - 1.0 + (middle - part[i - 1]) / (part[i] - part[i - 1]));

    Swing swing;
    swing.depth = (*high - *low) / 2.0;
    if (ups.size() >= 2)
        swing.rateHz = (double) (ups.size() - 1) / ((ups.back() - ups.front()) * hop / rate);
    return swing;
}

double meanOf (const std::vector<double>& values, double from, double to)
{
    double sum = 0.0;
    int n = 0;
    for (size_t i = (size_t) (from * rate / hop); i < values.size() && secondsAt (i) < to; ++i, ++n)
        sum += values[i];
    return n > 0 ? sum / n : 0.0;
}

// The filter's response (relative to 22..30 Hz) from the looped noise to the render.
struct Response
{
    std::vector<double> frequencies, gains;

    double minus3dbPoint() const
    {
        for (size_t i = 1; i < gains.size(); ++i)
            if (gains[i] <= -3.0)
                return frequencies[i - 1]
                       * std::exp2 ((-3.0 - gains[i - 1]) / (gains[i] - gains[i - 1]) * std::log2 (frequencies[i] / frequencies[i - 1]));
        return 0.0;
    }

    double peakDb() const { return *std::max_element (gains.begin(), gains.end()); }
};

Response responseOf (const juce::AudioBuffer<float>& audio, double seconds)
{
    const auto noise = framesOf (Source::noise);
    const int from = rate / 5, n = (int) (seconds * rate) - from;
    std::vector<float> input ((size_t) n), output (audio.getReadPointer (0) + from, audio.getReadPointer (0) + from + n);
    for (int i = 0; i < n; ++i)
        input[(size_t) i] = noise[(size_t) (from + i) % noise.size()] / 32768.0f;

    Response r;
    for (double f = 40.0; f < 19000.0; f *= std::exp2 (1.0 / 24.0))
        r.frequencies.push_back (f);
    r.gains = transferDb (input.data(), output.data(), n, rate, r.frequencies);
    const auto low = transferDb (input.data(), output.data(), n, rate, { 22.0, 26.0, 30.0 });
    for (auto& g : r.gains)
        g -= (low[0] + low[1] + low[2]) / 3.0;
    return r;
}

void printFigures (const std::string& what, double ours, double theirs, const char* unit)
{
    std::cout << "[ figures  ] " << what << ": " << ours << " " << unit << " (FluidSynth " << theirs << " " << unit << ")\n";
}
} // namespace

TEST_F (SynthesisPeer, FilterCutoffAndResonanceOnWhiteNoise)
{
    struct Case
    {
        int cutoffCents, resonanceCb;
    };
    // 100 Hz, 440 Hz, 1.5 kHz, 4.9 kHz, 16 kHz; resonant at 1.5 kHz.
    const Case cases[] = { { 4335, 0 }, { 6900, 0 }, { 9000, 0 }, { 11000, 0 }, { 13127, 0 }, { 9000, 100 }, { 9000, 200 } };

    for (const auto& c : cases)
    {
        Bank bank { Source::noise, { W::gen (sf2::initialFilterFc, c.cutoffCents), W::gen (sf2::initialFilterQ, c.resonanceCb) }, {} };
        if (! render (bank, { 69, 127, 3.0, {} }))
            return;
        const auto mine = responseOf (ours, 2.9), peer = responseOf (theirs, 2.9);
        const double octaves = std::log2 (mine.minus3dbPoint() / peer.minus3dbPoint());
        printFigures ("cutoff " + std::to_string (c.cutoffCents) + " cents, Q " + std::to_string (c.resonanceCb) + " cB: -3 dB point",
                      mine.minus3dbPoint(),
                      peer.minus3dbPoint(),
                      "Hz");
        printFigures ("  resonance peak", mine.peakDb(), peer.peakDb(), "dB");
        EXPECT_LT (std::abs (octaves), 1.0 / 3.0) << c.cutoffCents;
        EXPECT_NEAR (mine.peakDb(), peer.peakDb(), 3.0) << c.resonanceCb;
    }
}

TEST_F (SynthesisPeer, ModulationEnvelopeStagesMovePitchAndBrightnessInTime)
{
    // Delay 0.1 s, attack 0.2 s, hold 0.1 s, decay 0.4 s to half.
    const std::vector<W::Generator> envelope { W::gen (sf2::delayModEnv, timecents (0.1)), W::gen (sf2::attackModEnv, timecents (0.2)), W::gen (sf2::holdModEnv, timecents (0.1)), W::gen (sf2::decayModEnv, timecents (0.4)), W::gen (sf2::sustainModEnv, 500) };
    struct Case
    {
        const char* what;
        Source source;
        std::vector<W::Generator> generators;
    };
    const Case cases[] = {
        { "pitch", Source::sine, { W::gen (sf2::modEnvToPitch, 1200) } },
        { "brightness", Source::saw, { W::gen (sf2::initialFilterFc, 5000), W::gen (sf2::modEnvToFilterFc, 4800) } },
    };

    for (const auto& c : cases)
    {
        Bank bank { c.source, envelope, {} };
        bank.generators.insert (bank.generators.end(), c.generators.begin(), c.generators.end());
        if (! render (bank, { 69, 127, 1.5, {} }))
            return;
        const bool pitch = c.source == Source::sine;
        const auto mine = pitch ? pitchCents (ours, 1.4) : brightnessOctaves (ours, 1.4);
        const auto peer = pitch ? pitchCents (theirs, 1.4) : brightnessOctaves (theirs, 1.4);

        // Each track between its own resting value and its peak.
        auto times = [] (const std::vector<double>& t)
        {
            const double rest = t[2], top = *std::max_element (t.begin(), t.end());
            std::vector<double> found;
            for (double f : { 0.25, 0.5, 0.75 })
                found.push_back (crossing (t, rest + f * (top - rest), true));
            for (double f : { 0.9, 0.7 })
                found.push_back (crossing (t, rest + f * (top - rest), false, 0.35));
            return found;
        };
        const auto myTimes = times (mine), peerTimes = times (peer);
        for (size_t i = 0; i < myTimes.size(); ++i)
        {
            printFigures (std::string (c.what) + " crossing " + std::to_string (i), myTimes[i] * 1000.0, peerTimes[i] * 1000.0, "ms");
            EXPECT_GT (peerTimes[i], 0.0);
            EXPECT_NEAR (myTimes[i], peerTimes[i], 0.010) << c.what << " crossing " << i;
        }
    }
}

TEST_F (SynthesisPeer, LfosSwingPitchVolumeAndBrightnessAtTheirRateAndDepth)
{
    struct Case
    {
        const char* what;
        Source source;
        std::vector<W::Generator> generators;
        char measure; // 'p' pitch in cents, 'v' level in dB, 'b' brightness in octaves
    };
    const Case cases[] = {
        { "vibrato LFO to pitch", Source::sine, { W::gen (sf2::freqVibLFO, lfoCents (5.0)), W::gen (sf2::delayVibLFO, timecents (0.1)), W::gen (sf2::vibLfoToPitch, 50) }, 'p' },
        { "mod LFO to pitch", Source::sine, { W::gen (sf2::freqModLFO, lfoCents (3.0)), W::gen (sf2::modLfoToPitch, 100) }, 'p' },
        { "mod LFO to volume", Source::sine, { W::gen (sf2::freqModLFO, lfoCents (4.0)), W::gen (sf2::modLfoToVolume, 60) }, 'v' },
        { "mod LFO to filter", Source::saw, { W::gen (sf2::freqModLFO, lfoCents (2.0)), W::gen (sf2::initialFilterFc, 7000), W::gen (sf2::modLfoToFilterFc, 1200) }, 'b' },
    };

    for (const auto& c : cases)
    {
        if (! render ({ c.source, c.generators, {} }, { 69, 127, 2.5, {} }))
            return;
        auto measured = [&c] (const juce::AudioBuffer<float>& audio)
        {
            const auto t = c.measure == 'p' ? pitchCents (audio, 2.4) : c.measure == 'v' ? levelDb (audio, 2.4)
                                                                                         : brightnessOctaves (audio, 2.4);
            return swingOf (t, 0.3, 2.3);
        };
        const auto mine = measured (ours), peer = measured (theirs);
        printFigures (std::string (c.what) + " rate", mine.rateHz, peer.rateHz, "Hz");
        printFigures (std::string (c.what) + " depth", mine.depth, peer.depth, c.measure == 'p' ? "cents" : c.measure == 'v' ? "dB"
                                                                                                                             : "octaves");
        EXPECT_NEAR (mine.rateHz / peer.rateHz, 1.0, 0.02) << c.what;
        EXPECT_NEAR (mine.depth / peer.depth, 1.0, 0.10) << c.what;
    }
}

TEST_F (SynthesisPeer, KeyScaledHoldAndDecayAcrossTheKeyboard)
{
    // Hold 0.1 s and decay 0.5 s at key 60, both doubling every two octaves down.
    const std::vector<W::Generator> generators { W::gen (sf2::holdVolEnv, timecents (0.1)), W::gen (sf2::decayVolEnv, timecents (0.5)), W::gen (sf2::sustainVolEnv, 600), W::gen (sf2::keynumToVolEnvHold, 50), W::gen (sf2::keynumToVolEnvDecay, 50) };
    for (const int key : { 36, 48, 60, 72, 84 })
    {
        // Every key sounds the sine at its recorded pitch, so the level
        // windows hold whole cycles alike.
        auto keyed = generators;
        keyed.push_back (W::gen (sf2::overridingRootKey, key));
        if (! render ({ Source::sine, keyed, {} }, { key, 127, 2.0, {} }))
            return;
        auto stages = [] (const juce::AudioBuffer<float>& audio)
        {
            const auto level = levelDb (audio, 1.9);
            const double top = *std::max_element (level.begin(), level.end());
            const double holdEnd = crossing (level, top - 0.5, false);
            return std::make_pair (holdEnd, crossing (level, top - 6.0, false) - holdEnd);
        };
        const auto mine = stages (ours), peer = stages (theirs);
        printFigures ("key " + std::to_string (key) + " hold", mine.first * 1000.0, peer.first * 1000.0, "ms");
        printFigures ("key " + std::to_string (key) + " decay by 6 dB", mine.second * 1000.0, peer.second * 1000.0, "ms");
        EXPECT_NEAR (mine.first, peer.first, 0.010) << key;
        EXPECT_NEAR (mine.second, peer.second, 0.010) << key;
    }
}

TEST_F (SynthesisPeer, ModWheelDeepensTheVibratoOfAHeldNote)
{
    // The bank gives a vibrato LFO but no depth: only the wheel's default
    // modulator (50 cents at full) makes it heard.
    const Bank bank { Source::sine, { W::gen (sf2::freqVibLFO, lfoCents (5.0)) }, {} };
    if (! render (bank, { 69, 127, 2.5, { { 0.0, 1, 0 }, { 1.0, 1, 127 } } }))
        return;
    const auto mine = pitchCents (ours, 2.4), peer = pitchCents (theirs, 2.4);
    const auto still = swingOf (mine, 0.2, 0.95), peerStill = swingOf (peer, 0.2, 0.95);
    const auto deep = swingOf (mine, 1.2, 2.35), peerDeep = swingOf (peer, 1.2, 2.35);
    printFigures ("vibrato depth at CC1 0", still.depth, peerStill.depth, "cents");
    printFigures ("vibrato depth at CC1 127", deep.depth, peerDeep.depth, "cents");
    printFigures ("vibrato rate at CC1 127", deep.rateHz, peerDeep.rateHz, "Hz");
    EXPECT_LT (still.depth, 1.0);
    EXPECT_NEAR (deep.depth / peerDeep.depth, 1.0, 0.10);
    EXPECT_NEAR (deep.rateHz / peerDeep.rateHz, 1.0, 0.02);
}

namespace
{
// The modulators a bank may write in place of the defaults, as the file
// states them.
constexpr uint16_t wheelSource = 0x020e, wheelSensitivity = 0x0010, panSource = 0x028a;
constexpr uint16_t fallingVelocity = 0x0102, velocitySwitch = 0x0c02;

double balanceDb (const juce::AudioBuffer<float>& audio, double from, double to)
{
    const int a = (int) (from * rate), n = (int) ((to - from) * rate);
    return 20.0 * std::log10 (rms (audio.getReadPointer (1) + a, n) / rms (audio.getReadPointer (0) + a, n));
}
} // namespace

// Banks voice soft notes' brightness themselves: velocity lowers the cutoff
// only through a bank's own modulator.
TEST_F (SynthesisPeer, SoftNotesDarkenOnlyByABanksOwnVelocityToFilterModulator)
{
    struct Case
    {
        const char* what;
        Bank bank;
        int velocities[2];
    };
    const Case cases[] = {
        // The same modulator as the standard's velocity to cutoff, at twice
        // its amount.
        { "own modulator", { Source::noise, {}, { { 0x0102, sf2::initialFilterFc, -4800, 0, 0 } }, {}, {} }, { 20, 40 } },
        { "1.5 kHz cutoff, no modulator", { Source::noise, { W::gen (sf2::initialFilterFc, 9021) }, {}, {}, {} }, { 30, 64 } },
        // The older form, switched on from velocity 64, steep: no effect.
        { "switched, -4800 cents", { Source::noise, { W::gen (sf2::initialFilterFc, 11000) }, { { fallingVelocity, sf2::initialFilterFc, -4800, velocitySwitch, 0 } }, {}, {} }, { 64, 100 } },
        // Steep curves of the bank's own: concave, convex, a switch.
        { "concave, -2400 cents", { Source::noise, { W::gen (sf2::initialFilterFc, 11000) }, { { 0x0502, sf2::initialFilterFc, -2400, 0, 0 } }, {}, {} }, { 30, 64 } },
        { "convex, -2400 cents", { Source::noise, { W::gen (sf2::initialFilterFc, 11000) }, { { 0x0902, sf2::initialFilterFc, -2400, 0, 0 } }, {}, {} }, { 30, 100 } },
        { "switch, -2400 cents", { Source::noise, { W::gen (sf2::initialFilterFc, 11000) }, { { 0x0d02, sf2::initialFilterFc, -2400, 0, 0 } }, {}, {} }, { 30, 100 } },
    };
    // The level of the noise at 4 kHz, against its lowest frequencies.
    const auto at4kHz = (size_t) std::lround (24.0 * std::log2 (4000.0 / 40.0));
    for (const auto& c : cases)
        for (const int velocity : c.velocities)
        {
            if (! render (c.bank, { 69, velocity, 3.0, {} }))
                return;
            const auto mine = responseOf (ours, 2.9), peer = responseOf (theirs, 2.9);
            printFigures (std::string (c.what) + ", velocity " + std::to_string (velocity) + " -3 dB point", mine.minus3dbPoint(), peer.minus3dbPoint(), "Hz");
            printFigures (std::string (c.what) + ", velocity " + std::to_string (velocity) + " at 4 kHz", mine.gains[at4kHz], peer.gains[at4kHz], "dB");
            EXPECT_LT (std::abs (std::log2 (mine.minus3dbPoint() / peer.minus3dbPoint())), 1.0 / 3.0) << c.what << " " << velocity;
            EXPECT_NEAR (mine.gains[at4kHz], peer.gains[at4kHz], 1.0) << c.what << " " << velocity;
        }
}

// The preset level's volume envelope times add to the instrument's: attack,
// hold, decay and release measured as FluidSynth plays them.
TEST_F (SynthesisPeer, PresetLevelEnvelopeTimesAddToTheInstruments)
{
    const double heldSeconds = 1.5;
    // The times a case checks, in seconds from note-on (release: from note-off).
    using Times = std::vector<double>;
    using Measure = Times (*) (const std::vector<double>& level, double top);
    struct Case
    {
        const char* what;
        std::vector<W::Generator> instrument, preset;
        Measure measure;
    };
    // Each stage four times (two octaves) the instrument's own.
    const Case cases[] = {
        { "attack 0.05 s, preset x4: reaching -6 dB",
          { W::gen (sf2::attackVolEnv, timecents (0.05)) },
          { W::gen (sf2::attackVolEnv, 2400) },
          [] (const std::vector<double>& level, double top)
          { return Times { crossing (level, top - 6.0, true) }; } },
        { "hold 0.05 s and decay 0.2 s, preset x4: hold end, decay by 6 dB",
          { W::gen (sf2::holdVolEnv, timecents (0.05)), W::gen (sf2::decayVolEnv, timecents (0.2)), W::gen (sf2::sustainVolEnv, 600) },
          { W::gen (sf2::holdVolEnv, 2400), W::gen (sf2::decayVolEnv, 2400) },
          [] (const std::vector<double>& level, double top)
          {
              const double holdEnd = crossing (level, top - 0.5, false);
              return Times { holdEnd, crossing (level, top - 6.0, false) - holdEnd };
          } },
        { "release 0.1 s, preset x4: release by 20 dB",
          { W::gen (sf2::releaseVolEnv, timecents (0.1)) },
          { W::gen (sf2::releaseVolEnv, 2400) },
          [] (const std::vector<double>& level, double top)
          { return Times { crossing (level, top - 20.0, false, 1.5) - 1.5 }; } },
    };

    for (const auto& c : cases)
    {
        if (! render ({ Source::sine, c.instrument, {}, {}, c.preset }, { 69, 127, heldSeconds, {} }))
            return;
        auto times = [&] (const juce::AudioBuffer<float>& audio)
        {
            const auto level = levelDb (audio, heldSeconds + 1.0);
            return c.measure (level, *std::max_element (level.begin(), level.end()));
        };
        const auto mine = times (ours), peer = times (theirs);
        for (size_t i = 0; i < mine.size(); ++i)
        {
            printFigures (c.what, mine[i] * 1000.0, peer[i] * 1000.0, "ms");
            EXPECT_GT (peer[i], 0.0) << c.what;
            EXPECT_NEAR (mine[i], peer[i], 0.010) << c.what;
        }
    }
}

// How much each controller move lowers the level, against FluidSynth: the
// bank's own controller modulators apply, and the channel's volume,
// expression and their defaults apply once.
TEST_F (SynthesisPeer, ControllersChangeTheLevelAsFluidSynthsDoOnce)
{
    struct Case
    {
        const char* what;
        std::vector<Modulator> modulators;
        std::vector<Controller> moves; // at 0 s, then one at 1 s and one at 2 s
    };
    const Case cases[] = {
        { "bank's CC2 to attenuation, 480 cB", { { 0x0082, sf2::initialAttenuation, 480, 0, 0 } }, { { 0.0, 2, 0 }, { 1.0, 2, 64 }, { 2.0, 2, 127 } } },
        { "volume and expression", {}, { { 1.0, 7, 64 }, { 2.0, 11, 64 } } },
        { "bank's CC7 to attenuation at half the default", { { 0x0587, sf2::initialAttenuation, 480, 0, 0 } }, { { 1.0, 7, 64 }, { 2.0, 7, 30 } } },
    };

    for (const auto& c : cases)
    {
        if (! render ({ Source::sine, {}, c.modulators }, { 69, 127, 3.0, c.moves }))
            return;
        const auto mine = levelDb (ours, 2.95), peer = levelDb (theirs, 2.95);
        for (const double at : { 1.0, 2.0 })
        {
            const double myChange = meanOf (mine, at + 0.1, at + 0.9) - meanOf (mine, 0.1, 0.9);
            const double peerChange = meanOf (peer, at + 0.1, at + 0.9) - meanOf (peer, 0.1, 0.9);
            printFigures (std::string (c.what) + ", level change at " + std::to_string ((int) at) + " s", myChange, peerChange, "dB");
            EXPECT_NEAR (myChange, peerChange, 0.5) << c.what << " at " << at;
        }
    }
}

// Pan follows the channel's pan controller once (the default pan modulator
// does not add to it), and moves without a jump.
TEST_F (SynthesisPeer, PanControllerPlacesTheNoteOnceAndGlides)
{
    if (! render ({ Source::sine, {}, {} }, { 69, 127, 2.0, { { 1.0, 10, 32 } } }))
        return;
    auto balanceDb = [this] (double from, double to)
    {
        const int a = (int) (from * rate), n = (int) ((to - from) * rate);
        return 20.0 * std::log10 (rms (ours.getReadPointer (1) + a, n) / rms (ours.getReadPointer (0) + a, n));
    };
    std::cout << "[ figures  ] right against left: " << balanceDb (0.1, 0.9) << " dB centred, " << balanceDb (1.1, 1.9)
              << " dB at CC10 32\n";
    EXPECT_NEAR (balanceDb (0.1, 0.9), 0.0, 0.1);
    // The controller alone turns the note about half way left: the right
    // side lowered by as much, the left side kept.
    EXPECT_NEAR (balanceDb (1.1, 1.9), 20.0 * std::log10 (1.0 + controllerPanPosition (32)), 0.3);

    // A 441 Hz sine at this level moves at most 0.063 of its peak per
    // sample; a jump of the right side's gain would step far beyond.
    const int at = rate - 64;
    const float sinePeak = peak (ours.getReadPointer (1) + rate / 2, 441);
    EXPECT_LT (largestStep (ours.getReadPointer (1) + at, 512), 0.08f * sinePeak);
}

// The generators that place a note's pitch, at the levels a bank may give
// them, and a fixed key and velocity: measured pitch and level as FluidSynth
// plays them.
TEST_F (SynthesisPeer, PitchGeneratorsAndFixedKeyAndVelocityAsFluidSynthReadsThem)
{
    struct Case
    {
        const char* what;
        Bank bank;
        int key, velocity;
    };
    const Case cases[] = {
        { "plain", { Source::sine, {}, {}, {}, {} }, 72, 100 },
        { "overriding root key", { Source::sine, { W::gen (sf2::overridingRootKey, 60) }, {}, {}, {} }, 69, 100 },
        { "scale tuning 50", { Source::sine, { W::gen (sf2::scaleTuning, 50) }, {}, {}, {} }, 81, 100 },
        { "scale tuning, global zone", { Source::sine, {}, {}, { W::gen (sf2::scaleTuning, 50) }, {} }, 81, 100 },
        { "scale tuning, preset level adds", { Source::sine, { W::gen (sf2::scaleTuning, 80) }, {}, {}, { W::gen (sf2::scaleTuning, -30) } }, 81, 100 },
        { "coarse and fine tune, both levels", { Source::sine, { W::gen (sf2::coarseTune, 2), W::gen (sf2::fineTune, -30) }, {}, {}, { W::gen (sf2::fineTune, 10) } }, 69, 100 },
        { "coarse and fine tune, global zone", { Source::sine, {}, {}, { W::gen (sf2::coarseTune, -12), W::gen (sf2::fineTune, 25) }, {} }, 81, 100 },
        { "overriding root key, global zone", { Source::sine, {}, {}, { W::gen (sf2::overridingRootKey, 60) }, {} }, 69, 100 },
        { "fixed key", { Source::sine, { W::gen (sf2::keynum, 74) }, {}, {}, {} }, 69, 100 },
        { "fixed velocity", { Source::sine, { W::gen (sf2::velocity, 127) }, {}, {}, {} }, 69, 30 },
    };

    double plainLevel = 0.0, peerPlainLevel = 0.0;
    for (const auto& c : cases)
    {
        if (! render (c.bank, { c.key, c.velocity, 1.0, {} }))
            return;
        const int from = rate / 5, n = rate / 2;
        const double mine = fundamentalFrequency (ours.getReadPointer (0) + from, n, rate);
        const double peer = fundamentalFrequency (theirs.getReadPointer (0) + from, n, rate);
        const double level = 20.0 * std::log10 (rms (ours.getReadPointer (0) + from, n));
        const double peerLevel = 20.0 * std::log10 (rms (theirs.getReadPointer (0) + from, n));
        if (std::string (c.what) == "plain")
            plainLevel = level, peerPlainLevel = peerLevel;

        printFigures (std::string (c.what) + ": pitch", mine, peer, "Hz");
        printFigures (std::string (c.what) + ": level against velocity 100", level - plainLevel, peerLevel - peerPlainLevel, "dB");
        EXPECT_NEAR (1200.0 * std::log2 (mine / peer), 0.0, 1.0) << c.what;
        if (std::string (c.what) == "fixed velocity")
            EXPECT_GT (level - plainLevel, 1.0) << "a fixed velocity of 127 plays louder than the note's 30 would";
    }
}

// A bank's own pitch wheel modulator (the wheel times its sensitivity to
// fine tune) bends the note in the default's place, at both levels: removed,
// turned round, halved, or cancelled by the preset.
TEST_F (SynthesisPeer, BanksOwnWheelModulatorBendsAsFluidSynthBendsIt)
{
    struct Case
    {
        const char* what;
        std::vector<Modulator> instrument, preset;
        double expectedCents; // wheel fully up
    };
    // 12700 cents times the 2 semitones' sensitivity over 128, at the
    // wheel's top (8191 of 8192 steps up).
    const double fullBend = 12700.0 * 2.0 / 128.0 * (2.0 * 16383.0 / 16384.0 - 1.0);
    const Case cases[] = {
        { "the default", {}, {}, 200.0 * 8191.0 / 8192.0 },
        { "amount 0", { { wheelSource, sf2::fineTune, 0, wheelSensitivity, 0 } }, {}, 0.0 },
        { "turned round", { { wheelSource, sf2::fineTune, -12700, wheelSensitivity, 0 } }, {}, -fullBend },
        { "half", { { wheelSource, sf2::fineTune, 6350, wheelSensitivity, 0 } }, {}, fullBend / 2.0 },
        { "cancelled by the preset", {}, { { wheelSource, sf2::fineTune, -12700, wheelSensitivity, 0 } }, 0.0 },
    };
    for (const auto& c : cases)
    {
        if (! render ({ Source::sine, {}, c.instrument, {}, {} }, { 69, 127, 1.0, { { 0.0, pitchWheel, 16383 } } }, { false, c.preset }))
            return;
        const int from = rate / 5, n = rate / 2;
        const double mine = 1200.0 * std::log2 (fundamentalFrequency (ours.getReadPointer (0) + from, n, rate) / 441.0);
        const double peer = 1200.0 * std::log2 (fundamentalFrequency (theirs.getReadPointer (0) + from, n, rate) / 441.0);
        printFigures (std::string (c.what) + ": pitch with the wheel up", mine, peer, "cents");
        EXPECT_NEAR (mine, c.expectedCents, 0.5) << c.what;
        EXPECT_NEAR (mine, peer, 3.0) << c.what;
    }
}

// A bank's own CC10 to pan modulator places a stereo note in the default's
// place: removed, the controller leaves it centred; turned round, halved or
// doubled, it moves the note as FluidSynth does (whose pan law, constant
// power, differs from ours by up to 2 dB at a side).
TEST_F (SynthesisPeer, BanksOwnPanModulatorPlacesAStereoNoteAsFluidSynthDoes)
{
    struct Case
    {
        const char* what;
        std::vector<Modulator> modulators;
        int value; // CC10 from the start
        double expectedDb; // right against left
    };
    // Each channel's pan gains as the voice has them: the other side lowered.
    auto balance = [] (double leftPan, double rightPan)
    {
        auto gains = [] (double pan)
        {
            const double p = std::clamp (pan / 50.0, -1.0, 1.0);
            return std::make_pair (p > 0.0 ? 1.0 - p : 1.0, p < 0.0 ? 1.0 + p : 1.0);
        };
        const auto l = gains (leftPan), r = gains (rightPan);
        return 20.0 * std::log10 ((l.second + r.second) / (l.first + r.first));
    };
    const double top = 2.0 * 127.0 / 128.0 - 1.0; // the modulator's source at CC10 127
    const Case cases[] = {
        { "the default at CC10 0", {}, 0, balance (-100.0, 0.0) },
        { "amount 0 at CC10 0", { { panSource, sf2::pan, 0, 0, 0 } }, 0, 0.0 },
        { "amount 0 at CC10 127", { { panSource, sf2::pan, 0, 0, 0 } }, 127, 0.0 },
        { "turned round at CC10 0", { { panSource, sf2::pan, -500, 0, 0 } }, 0, balance (0.0, 100.0) },
        { "turned round at CC10 127", { { panSource, sf2::pan, -500, 0, 0 } }, 127, balance (-50.0 - 50.0 * top, 50.0 - 50.0 * top) },
        { "half at CC10 0", { { panSource, sf2::pan, 250, 0, 0 } }, 0, balance (-75.0, 25.0) },
        { "twice at CC10 127", { { panSource, sf2::pan, 1000, 0, 0 } }, 127, balance (-50.0 + 100.0 * top, 50.0 + 100.0 * top) },
    };
    for (const auto& c : cases)
    {
        if (! render ({ Source::sine, {}, c.modulators, {}, {} }, { 69, 127, 1.0, { { 0.0, 10, c.value } } }, { true, {} }))
            return;
        const double mine = balanceDb (ours, 0.2, 0.8), peer = balanceDb (theirs, 0.2, 0.8);
        printFigures (std::string (c.what) + ": right against left", mine, peer, "dB");
        EXPECT_NEAR (mine, c.expectedDb, 0.1) << c.what;
        if (std::abs (peer) > 30.0)
            EXPECT_GT (mine * peer, 30.0 * 30.0) << c.what << ": one side all but silent in both";
        else
            EXPECT_NEAR (mine, peer, 2.0) << c.what;
    }
}
