/*
 * Generates the banks the render tool's tests play (a SoundFont with one preset per SinePreset, a
 * single-tone SoundFont with the caller's generators, an SFZ folder) and computes a sine preset's
 * expected output level. It also provides the fixtures that run velmora-render alone or beside
 * fluidsynth. renderBoth runs fluidsynth first and only then velmora-render through renderOurs;
 * both fill the caller's buffers and record a non-fatal failure when they return false.
 */
#include "RenderToolRig.h"

#include "support/FluidSynthRender.h"
#include "support/SyntheticBank.h"

#include "support/Sf2Writer.h"
#include "support/WavWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace quenvar::test
{
ToolRun runRender (const juce::StringArray& args, const juce::File& workFolder)
{
    return runTool (VELMORA_RENDER_PATH, args, workFolder);
}

double sinePresetLevel (const SinePreset& preset)
{
    constexpr double dryGain = 2.0;
    // Attenuation is in centibels, so amplitude falls by 10^(-cB/200): a preset at 60 cB gives 2 ×
    // 0.366 × 0.501 ≈ 0.367 of full scale.
    return dryGain * sineBankLevel * std::pow (10.0, -preset.attenuation / 200.0);
}

juce::File writeSineBank (const juce::File& folder, const std::vector<SinePreset>& presets)
{
    // 4400 frames of a 100-frame cycle hold exactly 44 cycles peaking at 12000 of 32768, so the
    // table ends on a cycle boundary, and at 44000 Hz the sine plays 440 Hz at root key 69.
    std::vector<int16_t> frames (4400);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = (int16_t) std::lround (sineBankLevel * 32768.0 * std::sin (2.0 * juce::MathConstants<double>::pi * (double) i / 100.0));

    Sf2Writer sf2;
    const int sine = sf2.addSample (frames, 44000, 69, 100, 4400);
    for (const auto& preset : presets)
    {
        // Release at -3600 timecents is 2^-3 = 1/8 s; delay and attack at -32768, the lowest value
        // a generator holds, let notes start at once. Each preset gets its own instrument so that
        // its attenuation applies to it alone.
        const int inst = sf2.addInstrument (preset.name, { { Sf2Writer::gen (sf2::sampleModes, 1), Sf2Writer::gen (sf2::releaseVolEnv, -3600), Sf2Writer::gen (sf2::delayVolEnv, -32768), Sf2Writer::gen (sf2::attackVolEnv, -32768), Sf2Writer::gen (sf2::initialAttenuation, preset.attenuation), Sf2Writer::sample (sine) } });
        sf2.addPreset (preset.name, preset.bank, preset.program, { { Sf2Writer::instrument (inst) } });
    }
    const auto file = folder.getChildFile ("sine.sf2");
    sf2.writeTo (file);
    return file;
}

juce::File writeToneBank (const juce::File& folder, const std::vector<Sf2Writer::Generator>& generators)
{
    Sf2Writer sf2;
    auto frames = sineTable (44100, 100.0, 0.5f);
    const auto length = (uint32_t) frames.size();
    const int sample = sf2.addSample (std::move (frames), 44100, 69, 0, length);
    // sampleModes 1 loops the sample; the sample generator is pushed last because it closes an SF2
    // instrument zone, so the caller's generators go between the two.
    Sf2Writer::Zone zone { Sf2Writer::gen (sf2::sampleModes, 1) };
    zone.insert (zone.end(), generators.begin(), generators.end());
    zone.push_back (Sf2Writer::sample (sample));
    const int instrument = sf2.addInstrument ("Tone", { zone });
    sf2.addPreset ("Tone", 0, 0, { { Sf2Writer::instrument (instrument) } });
    const auto file = folder.getChildFile ("tone.sf2");
    return sf2.writeTo (file) ? file : juce::File();
}

void FluidSynthPeerTool::SetUp()
{
    RenderTool::SetUp();
    if (! fluidSynthInstalled())
        GTEST_SKIP() << "fluidsynth is not installed";
}

bool FluidSynthPeerTool::renderOurs (const juce::File& bank, const juce::File& song, int rate, juce::AudioBuffer<float>& audio, const juce::StringArray& extra)
{
    // Reverb mix 0 and 32-bit float output give a dry, unrounded render to compare; the extra
    // options follow these defaults.
    juce::StringArray args { bank.getFullPathName(), song.getFullPathName(), "velmora.wav", "--rate", juce::String (rate), "--reverb-mix", "0", "--bits", "32f" };
    args.addArray (extra);
    const auto run = runRender (args, work);
    Wav rendered;
    if (run.exitCode != 0 || ! readWav (work.getChildFile ("velmora.wav"), rendered))
    {
        ADD_FAILURE() << "velmora-render failed: " << run.errors;
        return false;
    }
    audio = std::move (rendered.audio);
    return true;
}

bool FluidSynthPeerTool::renderBoth (const juce::File& bank, const juce::File& song, int rate, juce::AudioBuffer<float>& ours, juce::AudioBuffer<float>& theirs, const juce::StringArray& fluidSynthOptions, const juce::StringArray& extra)
{
    // FluidSynth renders first; when it fails, velmora-render is not run and `ours` is left as it
    // was.
    auto peer = renderWithFluidSynth (bank, song, work, { rate, 1.0f, true }, "fluidsynth.wav", fluidSynthOptions);
    if (! peer.ok)
    {
        ADD_FAILURE() << "fluidsynth rendered nothing";
        return false;
    }
    theirs = std::move (peer.wav.audio);
    return renderOurs (bank, song, rate, ours, extra);
}

juce::File writeSfzSineBank (const juce::File& folder, const std::vector<std::pair<juce::String, int>>& instruments)
{
    constexpr int rate = 48000;
    folder.createDirectory();
    WavWriter sine;
    sine.sampleRate = rate;
    // 48000 frames at 48 kHz hold exactly 480 cycles of 100 frames, so a loop over the whole
    // second (0 to rate - 1) repeats without a step.
    sine.channels = { sineWave (rate, 480.0, rate) };
    sine.loop = WavWriter::Loop { 0, rate - 1 };
    if (! sine.writeTo (folder.getChildFile ("sine.wav")))
        return {};

    for (const auto& [name, keyCentre] : instruments)
        if (! folder.getChildFile (name + ".sfz").replaceWithText ("<region> sample=sine.wav pitch_keycenter=" + juce::String (keyCentre) + " loop_mode=loop_continuous\n"))
            return {};
    return folder;
}

double keyFrequency (int key)
{
    // Key 81 gives 440 × 2^1 = 880 Hz; key 57 gives 220 Hz.
    return 440.0 * std::pow (2.0, (key - 69) / 12.0);
}
} // namespace quenvar::test
