// The filter beside FluidSynth's: white noise through a generated bank with a
// given cutoff and resonance, rendered by fluidsynth, and the same noise
// through VoiceFilter; both responses measured the same way.
#include "support/FluidSynthRender.h"
#include "support/Sf2Writer.h"
#include "measure/SoundMeasure.h"
#include "support/TemporaryHome.h"
#include "voice/VoiceFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
constexpr double rate = 44100.0;
constexpr int noiseFrames = 3 * 44100;

std::vector<float> whiteNoise()
{
    std::vector<float> noise ((size_t) noiseFrames);
    uint32_t state = 12345;
    for (auto& n : noise)
    {
        // Fixed seed, so every run and both renderers get the same noise.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of the state, divided by 8388608, span 0..2; subtracting 1 centres them
        // on -1..1, and 0.3 keeps the noise well below full scale. Rounding to a whole step of
        // 1/32768 lets the int16 copy written into the bank hold these exact values.
        n = (float) std::round (((double) (state >> 8) / 8388608.0 - 1.0) * 0.3 * 32767.0) / 32768.0f;
    }
    return noise;
}

// ok stays false when fluidsynth produced nothing, and the test stops on it.
struct PeerRender
{
    std::vector<float> output; // left channel
    bool ok = false;
};

PeerRender noiseThroughFluidSynth (const std::vector<float>& noise, int cutoffCents, int resonanceCb, const juce::File& work)
{
    std::vector<int16_t> frames;
    // Every value is already a multiple of 1/32768, so scaling back by 32768 and rounding gives
    // the original integer with no further error.
    for (float n : noise)
        frames.push_back ((int16_t) std::lround (n * 32768.0f));

    Sf2Writer sf2;
    // The loop spans the whole sample, so FluidSynth repeats the noise for as long as the note is
    // held, which is what the test rebuilds as its input.
    const int s = sf2.addSample (frames, (uint32_t) rate, 60, 0, (uint32_t) frames.size());
    const int inst = sf2.addInstrument ("Noise", { { Sf2Writer::gen (sf2::sampleModes, 1), Sf2Writer::gen (sf2::initialFilterFc, cutoffCents), Sf2Writer::gen (sf2::initialFilterQ, resonanceCb), Sf2Writer::sample (s) } });
    sf2.addPreset ("Noise", 0, 0, { { Sf2Writer::instrument (inst) } });
    const auto bank = work.getChildFile ("noise.sf2");
    sf2.writeTo (bank);

    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 1920 * 4); // 8 s at 120 bpm
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    const auto song = work.getChildFile ("note.mid");
    {
        juce::FileOutputStream out (song);
        midi.writeTo (out, 0);
    }

    const auto peer = renderWithFluidSynth (bank, song, work, { 44100, 1.0f, true });
    return { peer.channel (0), peer.ok };
}

// The response is set again at every 32-sample step, and modulated is true, so the filter is never
// bypassed, even at an open cutoff.
std::vector<float> renderWithVoiceFilter (const std::vector<float>& looped, int cutoffCents, int resonanceCb)
{
    auto out = looped;
    VoiceFilter filter;
    for (size_t i = 0; i < out.size(); i += 32)
    {
        filter.setResponse ((float) cutoffCents, (float) resonanceCb, rate, true);
        filter.process (out.data() + i, (int) std::min<size_t> (32, out.size() - i));
    }
    return out;
}

// The response, relative to its level at 20..35 Hz, on a 1/24-octave grid.
struct Response
{
    std::vector<double> frequencies, gains;

    // Walks up the grid to the first gain at or below -3 dB and interpolates between it and the
    // point before, linearly in dB and in log frequency. For example, -2 dB and -4 dB give t =
    // 0.5, the geometric midpoint of the two frequencies. Returns 0 when no point falls that far.
    double minus3dbPoint() const
    {
        for (size_t i = 1; i < gains.size(); ++i)
            if (gains[i] <= -3.0)
            {
                const double t = (-3.0 - gains[i - 1]) / (gains[i] - gains[i - 1]);
                return frequencies[i - 1] * std::exp2 (t * std::log2 (frequencies[i] / frequencies[i - 1]));
            }
        return 0.0;
    }

    double peakDb() const { return *std::max_element (gains.begin(), gains.end()); }
};

Response responseOf (const std::vector<float>& input, const std::vector<float>& output, int from)
{
    Response r;
    for (double f = 40.0; f < 19000.0; f *= std::exp2 (1.0 / 24.0))
        r.frequencies.push_back (f);
    // Both signals are measured from the same sample, so the offset skips the same start in each.
    const int n = (int) std::min (input.size(), output.size()) - from;
    r.gains = transferDb (input.data() + from, output.data() + from, n, rate, r.frequencies);
    // The reference level is the mean of three readings well below the lowest cutoff tested.
    // Subtracting it removes any overall gain difference between the two renderers, so only the
    // filter's shape is compared.
    const auto reference = transferDb (input.data() + from, output.data() + from, n, rate, { 22.0, 26.0, 30.0 });
    const double level = (reference[0] + reference[1] + reference[2]) / 3.0;
    for (auto& g : r.gains)
        g -= level;
    return r;
}
} // namespace

TEST (VoiceFilterPeer, CutoffAndResonanceMatchFluidSynth)
{
    if (! fluidSynthInstalled())
        GTEST_SKIP() << "fluidsynth is not installed";

    struct Case
    {
        int cutoffCents, resonanceCb;
    };
    // 100 Hz, 440 Hz, 1.5 kHz, 4.9 kHz, 16 kHz; and resonant at 1.5 kHz.
    const Case cases[] = { { 4335, 0 }, { 6900, 0 }, { 9000, 0 }, { 11000, 0 }, { 13127, 0 }, { 9000, 100 }, { 9000, 200 } };

    TemporaryHome home;
    const auto work = home.home().getChildFile ("work");
    work.createDirectory();
    const auto noise = whiteNoise();

    for (const auto& c : cases)
    {
        const auto peer = noiseThroughFluidSynth (noise, c.cutoffCents, c.resonanceCb, work);
        ASSERT_TRUE (peer.ok) << "fluidsynth rendered nothing";

        // The input as the voice played it: the looped sample from the note's start.
        std::vector<float> looped (peer.output.size());
        // Indexing modulo the noise length rebuilds the repeating input for however many samples
        // FluidSynth rendered.
        for (size_t i = 0; i < looped.size(); ++i)
            looped[i] = noise[i % noise.size()];

        // Skips the first 0.2 s, 8820 samples, so the filters' start-up transients stay out of the
        // measurement.
        const int from = (int) (0.2 * rate);
        const auto theirs = responseOf (looped, peer.output, from);
        const auto ours = responseOf (looped, renderWithVoiceFilter (looped, c.cutoffCents, c.resonanceCb), from);

        const double octaves = std::log2 (ours.minus3dbPoint() / theirs.minus3dbPoint());
        std::cout << "[ figures  ] cutoff " << c.cutoffCents << " cents (" << VoiceFilter::cutoffHz ((float) c.cutoffCents)
                  << " Hz), Q " << c.resonanceCb << " cB: -3 dB at " << ours.minus3dbPoint() << " Hz (FluidSynth "
                  << theirs.minus3dbPoint() << " Hz, " << octaves * 12.0 << " semitones apart); peak " << ours.peakDb()
                  << " dB (FluidSynth " << theirs.peakDb() << " dB)\n";

        // A twenty-fourth of an octave is half a semitone, which matches the spacing of the
        // measuring grid.
        EXPECT_LT (std::abs (octaves), 1.0 / 24.0) << c.cutoffCents;
        EXPECT_NEAR (ours.peakDb(), theirs.peakDb(), 0.5) << c.resonanceCb;
    }
}
