// Rendering cost of a full synthesiser: 16, 64, 128 and 256 voices (the
// processor built with as many) sounding looped regions at various pitches,
// 512-sample blocks at 48 kHz, as mono notes and as stereo notes (a linked
// left and right sample each). Prints the CPU time per voice and output
// sample and the real-time factor of the whole processBlock, beside a
// baseline measured in the same run: the same processBlock with no voice
// sounding (reverb and gain only). The cost per voice-sample should stay
// flat from 16 to 256 voices. The plain notes play at velocity 100, which
// the standard's velocity-to-cutoff modulator turns into a nearly open
// filter that runs; a further case switches that modulator off, so the
// voice runs with no filter at all. A further case has every voice use the
// synthesis model: a resonant filter swept by the modulation LFO and a
// vibrato, so pitch, filter coefficients and LFOs move every control block;
// and the same filter swept by the LFO with no vibrato, the pitch steady.
#include "platform/UserFolders.h"
#include "processor/BankErrorText.h"
#include "processor/QuenvarAudioProcessor.h"
#include "support/Sf2Writer.h"
#include "support/SyntheticBank.h"
#include "support/TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

using namespace quenvar;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
const std::vector<int64_t> voiceCounts = { 16, 64, 128, 256 };

// One instrument over the whole keyboard: a one-second saw recorded at
// 44.1 kHz, looped whole, with no attack and a long release (10 s, 3986
// timecents) so nothing ends on its own. Written as a SoundFont below the
// temporary home and loaded as the editor would.
juce::File loopedBank()
{
    test::Sf2Writer sf2;
    const int saw = sf2.addSample (test::sawTable (44100, 100.0, 0.2f), 44100, 60, 0, 44100);
    const int instrument = sf2.addInstrument ("Saw", { { test::Sf2Writer::gen (34, -32768), test::Sf2Writer::gen (38, 3986), test::Sf2Writer::gen (54, 1), test::Sf2Writer::sample (saw) } });
    sf2.addPreset ("Saw", 0, 0, { { test::Sf2Writer::instrument (instrument) } });

    const auto file = platform::profileFolder().getChildFile ("Saw.sf2");
    sf2.writeTo (file);
    return file;
}

// The saw with the standard's velocity-to-cutoff modulator switched off (an
// instrument modulator of amount 0 overrides the default), so the cutoff
// stays fully open and the filter is bypassed: a voice with no filter.
juce::File unfilteredBank()
{
    using W = test::Sf2Writer;
    W sf2;
    const int saw = sf2.addSample (test::sawTable (44100, 100.0, 0.2f), 44100, 60, 0, 44100);
    const int instrument = sf2.addInstrument ("Saw", { { W::gen (34, -32768), W::gen (38, 3986), W::gen (54, 1), W::sample (saw) } });
    sf2.addInstrumentModulator (instrument, 0, Modulator { 0x0102, sf2::initialFilterFc, 0, 0, 0 });
    sf2.addPreset ("Saw", 0, 0, { { W::instrument (instrument) } });

    const auto file = platform::profileFolder().getChildFile ("UnfilteredSaw.sf2");
    sf2.writeTo (file);
    return file;
}

// The same saw as a stereo recording: a linked left and right sample, the
// right one a little quieter, panned apart.
juce::File loopedStereoBank()
{
    using W = test::Sf2Writer;
    W sf2;
    const int left = sf2.addStereoSample (test::sawTable (44100, 100.0, 0.2f), test::sawTable (44100, 100.0, 0.15f), 44100, 60, 0, 44100);
    auto zone = [] (int sample, int pan)
    {
        return W::Zone { W::gen (34, -32768), W::gen (38, 3986), W::gen (54, 1), W::gen (17, pan), W::sample (sample) };
    };
    sf2.addPreset ("Saw", 0, 0, { { W::instrument (sf2.addInstrument ("Saw", { zone (left, -500), zone (left + 1, 500) })) } });

    const auto file = platform::profileFolder().getChildFile ("StereoSaw.sf2");
    sf2.writeTo (file);
    return file;
}

// The saw with a resonant low-pass at about 270 Hz that the modulation LFO
// sweeps an octave each way at 5 Hz, with a 30-cent vibrato at 6 Hz or
// without one.
juce::File filteredBank (bool vibrato)
{
    using W = test::Sf2Writer;
    W sf2;
    const int saw = sf2.addSample (test::sawTable (44100, 100.0, 0.2f), 44100, 60, 0, 44100);
    W::Zone zone { W::gen (34, -32768), W::gen (38, 3986), W::gen (54, 1), W::gen (sf2::initialFilterFc, 6000), W::gen (sf2::initialFilterQ, 100), W::gen (sf2::freqModLFO, -851), W::gen (sf2::modLfoToFilterFc, 1200) };
    if (vibrato)
    {
        zone.push_back (W::gen (sf2::freqVibLFO, -535));
        zone.push_back (W::gen (sf2::vibLfoToPitch, 30));
    }
    zone.push_back (W::sample (saw));
    const int instrument = sf2.addInstrument ("Saw", { zone });
    sf2.addPreset ("Saw", 0, 0, { { W::instrument (instrument) } });

    const auto file = platform::profileFolder().getChildFile (vibrato ? "FilteredVibratoSaw.sf2" : "FilteredSaw.sf2");
    sf2.writeTo (file);
    return file;
}

struct Rig
{
    // `notes` notes on a processor with `voices` voices.
    Rig (int notes, int voices, const juce::File& bank = loopedBank(), Interpolation interpolation = Interpolation::linear) :
        processor (voices, interpolation)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        auto error = BankError::none;
        if (! processor.loadBank (bank, error))
            std::fprintf (stderr, "the bank did not load: %s\n", bankErrorText (error).toRawUTF8());

        // Keys 30 to 93 on as many channels as it takes: every voice of a
        // channel resamples at a different ratio.
        juce::MidiBuffer midi;
        for (int n = 0; n < notes; ++n)
            midi.addEvent (juce::MidiMessage::noteOn (1 + n / 64, 30 + n % 64, (juce::uint8) 100), 0);
        processor.processBlock (buffer, midi);
    }

    int activeVoices() const
    {
        int active = 0;
        for (int i = 0; i < processor.getVoicePool().getNumVoices(); ++i)
            active += processor.getVoicePool().getVoice (i)->isVoiceActive() ? 1 : 0;
        return active;
    }

    QuenvarAudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer noMidi;
};

void reportPerBlock (benchmark::State& state, int voices)
{
    const auto blocks = (double) state.iterations();
    // Rates inverted: seconds per unit, shown with SI prefixes (n = ns).
    if (voices > 0)
        state.counters["per_voice_sample"] = benchmark::Counter (blocks * blockSize * voices,
                                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds of audio rendered per second of wall time.
    state.counters["realtime_factor"] = benchmark::Counter (blocks * blockSize / sampleRate, benchmark::Counter::kIsRate);
}

void processBlockWithVoices (benchmark::State& state)
{
    const int voices = (int) state.range (0);
    Rig rig (voices, voices);
    if (rig.activeVoices() != voices)
        state.SkipWithError ("not every voice is sounding");

    for (auto _ : state)
    {
        rig.processor.processBlock (rig.buffer, rig.noMidi);
        benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
    }

    if (rig.activeVoices() != voices)
        state.SkipWithError ("voices ended during the run");
    reportPerBlock (state, voices);
}

void renderVoicesAlone (benchmark::State& state, Rig& rig, int voices)
{
    if (rig.activeVoices() != voices)
        state.SkipWithError ("not every voice is sounding");

    for (auto _ : state)
    {
        rig.buffer.clear();
        rig.processor.getVoicePool().renderNextBlock (rig.buffer, rig.noMidi, 0, blockSize);
        benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
    }
    reportPerBlock (state, voices);
}

void voicesAlone (benchmark::State& state)
{
    const int voices = (int) state.range (0);
    Rig rig (voices, voices);
    renderVoicesAlone (state, rig, voices);
}

void voicesAloneWithoutFilter (benchmark::State& state)
{
    const int voices = (int) state.range (0);
    Rig rig (voices, voices, unfilteredBank());
    renderVoicesAlone (state, rig, voices);
}

void voicesAloneAsStereoNotes (benchmark::State& state)
{
    const int voices = (int) state.range (0);
    Rig rig (voices / 2, voices, loopedStereoBank());
    renderVoicesAlone (state, rig, voices);
}

void voicesAloneFilteredWithVibrato (benchmark::State& state)
{
    const int voices = (int) state.range (0);
    Rig rig (voices, voices, filteredBank (true));
    renderVoicesAlone (state, rig, voices);
}

void voicesAloneFilteredByLfo (benchmark::State& state)
{
    const int voices = (int) state.range (0);
    Rig rig (voices, voices, filteredBank (false));
    renderVoicesAlone (state, rig, voices);
}

void processBlockIdleBaseline (benchmark::State& state)
{
    Rig rig (0, VoicePool::defaultPolyphony);
    for (auto _ : state)
    {
        rig.processor.processBlock (rig.buffer, rig.noMidi);
        benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
    }
    reportPerBlock (state, 0);
}
} // namespace

BENCHMARK (processBlockIdleBaseline);
BENCHMARK (processBlockWithVoices)->ArgName ("voices")->ArgsProduct ({ voiceCounts });
BENCHMARK (voicesAlone)->ArgName ("voices")->ArgsProduct ({ voiceCounts });
BENCHMARK (voicesAloneWithoutFilter)->ArgName ("voices")->ArgsProduct ({ voiceCounts });
BENCHMARK (voicesAloneAsStereoNotes)->ArgName ("voices")->ArgsProduct ({ voiceCounts });
BENCHMARK (voicesAloneFilteredWithVibrato)->ArgName ("voices")->ArgsProduct ({ voiceCounts });
BENCHMARK (voicesAloneFilteredByLfo)->ArgName ("voices")->ArgsProduct ({ voiceCounts }); // filter + LFO active

namespace
{
// ---- interpolation choices ---------------------------------------------
// The looped saw's voices alone, reading their recordings with the cubic or
// the windowed sinc instead of the default linear interpolation.
void voicesAloneInterpolated (benchmark::State& state, Interpolation interpolation)
{
    const int voices = (int) state.range (0);
    Rig rig (voices, voices, loopedBank(), interpolation);
    renderVoicesAlone (state, rig, voices);
}
} // namespace

BENCHMARK_CAPTURE (voicesAloneInterpolated, cubic, Interpolation::cubic)->ArgName ("voices")->Arg (64);
BENCHMARK_CAPTURE (voicesAloneInterpolated, sinc, Interpolation::sinc)->ArgName ("voices")->Arg (64);

int main (int argc, char** argv)
{
    // The processor looks for banks and settings in the user's folders.
    test::TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf ("\nper_voice_sample: CPU time per voice per output sample (should stay flat from 16 to 256 voices).\n"
                 "realtime_factor: seconds of 48 kHz stereo audio rendered per CPU second\n"
                 "(shown as a rate, \"/s\"); the idle baseline is reverb and gain alone.\n");
    juce::DeletedAtShutdown::deleteAll();
    return 0;
}
