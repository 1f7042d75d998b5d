/*
 * Writes long test banks at 48 kHz in which every frame is distinct. twoSines mixes two sines of
 * unrelated frequency, and the same frequencies feed both formats: an SFZ folder (WAV files
 * through WavWriter plus an .sfz text) and a SoundFont (rounded 16-bit frames through Sf2Writer).
 * Both banks therefore carry the same stereo and mono signals.
 */
#include "StreamingBanks.h"

#include "Sf2Writer.h"
#include "WavWriter.h"

#include <cmath>

namespace quenvar::test
{
namespace
{
constexpr double rate = 48000.0;

// The peak is at most 0.3 + 0.2 = 0.5, and the 0.7 rad phase offset keeps the second sine from
// crossing zero with the first at frame 0.
std::vector<float> twoSines (int frames, double a, double b)
{
    std::vector<float> out ((size_t) frames);
    for (int i = 0; i < frames; ++i)
        out[(size_t) i] = (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * a * i / rate) + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * b * i / rate + 0.7));
    return out;
}

std::vector<int16_t> asFrames (const std::vector<float>& values)
{
    std::vector<int16_t> frames;
    frames.reserve (values.size());
    for (float v : values)
        frames.push_back ((int16_t) std::lround (v * 32767.0f));
    return frames;
}
} // namespace

void writeToneFile (const juce::File& file, double hz, double seconds)
{
    WavWriter wav;
    wav.sampleRate = (uint32_t) rate;
    wav.channels = { sineWave ((int) (seconds * rate), hz, rate) };
    wav.writeTo (file);
}

juce::File writeStreamingSfzBank (const juce::File& folder, double seconds)
{
    // The frame count is truncated: the default 3 seconds gives 144000 frames.
    const int frames = (int) (seconds * rate);
    WavWriter stereo;
    stereo.sampleRate = (uint32_t) rate;
    stereo.channels = { twoSines (frames, 220.0, 1371.3), twoSines (frames, 331.0, 2017.9) };
    stereo.writeTo (folder.getChildFile ("stereo.wav"));

    WavWriter mono;
    mono.sampleRate = (uint32_t) rate;
    mono.channels = { twoSines (frames, 440.0, 913.7) };
    mono.writeTo (folder.getChildFile ("mono.wav"));

    // The 777-frame offset and the 10000..60000 loop lie inside the recording only when seconds
    // gives at least 60000 frames, which is 1.25 s.
    folder.getChildFile ("strings.sfz")
        .replaceWithText ("<region> sample=stereo.wav key=60\n"
                          "<region> sample=stereo.wav key=64 pitch_keycenter=62 offset=777\n"
                          "<region> sample=stereo.wav key=67 loop_mode=loop_continuous loop_start=10000 loop_end=60000\n"
                          "<region> sample=mono.wav lokey=72 hikey=80 pitch_keycenter=72\n");
    return folder;
}

juce::File writeStreamingSoundFont (const juce::File& file, double seconds)
{
    const int frames = (int) (seconds * rate);
    Sf2Writer sf2;
    const int left = sf2.addStereoSample (asFrames (twoSines (frames, 220.0, 1371.3)), asFrames (twoSines (frames, 331.0, 2017.9)),
                                          (uint32_t) rate, 60);
    const int looped = sf2.addSample (asFrames (twoSines (frames, 440.0, 913.7)), (uint32_t) rate, 72, 10000, 60000);
    // The two low zones share keys 0..63 and pan the left and right samples to opposite sides,
    // with the right sample at left + 1. The third zone's sampleModes value 1 loops the mono
    // sample over frames 10000..60000.
    const int inst = sf2.addInstrument ("Streamed",
                                        { { Sf2Writer::keyRange (0, 63), Sf2Writer::gen (sf2::pan, -500), Sf2Writer::sample (left) },
                                          { Sf2Writer::keyRange (0, 63), Sf2Writer::gen (sf2::pan, 500), Sf2Writer::sample (left + 1) },
                                          { Sf2Writer::keyRange (64, 127), Sf2Writer::gen (sf2::sampleModes, 1), Sf2Writer::sample (looped) } });
    sf2.addPreset ("Streamed", 0, 0, { { Sf2Writer::instrument (inst) } });
    sf2.writeTo (file);
    return file;
}
} // namespace quenvar::test
