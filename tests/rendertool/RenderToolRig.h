#pragma once

#include "support/Sf2Writer.h"
#include "support/TemporaryHome.h"
#include "support/ToolRun.h"
#include "support/WavReader.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace quenvar::test
{
// Runs velmora-render with its standard error kept apart from its output.
ToolRun runRender (const juce::StringArray& args, const juce::File& workFolder);

// A preset of the sine bank: every preset plays the same sine, each at its
// own level.
struct SinePreset
{
    juce::String name;
    int bank = 0, program = 0;
    int attenuation = 0; // centibels below the sine's level
};

// The sine's level before any attenuation, of full scale.
constexpr double sineBankLevel = 12000.0 / 32768.0;

// The level of a preset's notes in the output at 0 dB gain, with the reverb
// all dry (which passes the dry sound at twice its level, as JUCE's does).
double sinePresetLevel (const SinePreset& preset);

// A looped sine of exactly 100 frames per cycle at 44 kHz: 440 Hz at key 69,
// following the keys, starting at once (no delay, no attack) so onsets can be
// timed, with a release of 1/8 s. By default two presets of equal level.
juce::File writeSineBank (const juce::File& folder,
                          const std::vector<SinePreset>& presets = { { "Sine", 0, 0, 0 }, { "Other Sine", 0, 1, 0 } });

// An SFZ bank folder whose instruments (file name, key centre) all play one
// looped 480 Hz sine recorded at 48 kHz, at key 69 when the centre is 69.
// Returns the folder, or an invalid file when it cannot be written.
juce::File writeSfzSineBank (const juce::File& folder, const std::vector<std::pair<juce::String, int>>& instruments);

// A SoundFont of one looped sine of exactly 100 frames a cycle at 44.1 kHz
// (441 Hz at key 69) and one preset, "Tone" at 0:0, whose zone adds
// `generators`: for measuring pitch beside FluidSynth. Written as tone.sf2.
juce::File writeToneBank (const juce::File& folder, const std::vector<Sf2Writer::Generator>& generators = {});

// The pitch of a MIDI key in equal temperament, A4 = 440 Hz.
double keyFrequency (int key);

// The tool's tests run in a work folder of a temporary home.
struct RenderTool : ::testing::Test
{
    TemporaryHome home;
    juce::File work = home.home().getChildFile ("work");
    void SetUp() override { work.createDirectory(); }
};

// The tool's tests that measure it beside fluidsynth: skipped where
// fluidsynth is not installed.
struct FluidSynthPeerTool : RenderTool
{
    void SetUp() override;

    // velmora-render's output for `song` through `bank` at `rate`, room dry,
    // 32-bit float, with `extra` options; false with a failure recorded
    // when it fails.
    bool renderOurs (const juce::File& bank, const juce::File& song, int rate, juce::AudioBuffer<float>& audio, const juce::StringArray& extra = {});

    // The same from both players (fluidsynth at full gain, float frames and
    // the further settings given; velmora-render with `extra` options).
    bool renderBoth (const juce::File& bank, const juce::File& song, int rate, juce::AudioBuffer<float>& ours, juce::AudioBuffer<float>& theirs, const juce::StringArray& fluidSynthOptions = {}, const juce::StringArray& extra = {});
};
} // namespace quenvar::test
