// Writes the seed corpus of PlaybackFuzz: small banks that play (SoundFonts
// from the test writer with loops, layers, modulators, stereo pairs and
// compressed samples; SFZ instruments with filters, envelopes, controller
// modulation, choke groups, round robins and key switches)
// under streams that reach the voice pool's paths (chords past the
// polyphony, pedals, pitch bend, pressure, program and bank changes, all
// notes off, short and running-status messages), each at a few block sizes,
// rates and interpolations. The layout of an input is PlaybackFuzz.cpp's.
#include "SeedFolder.h"
#include "support/Sf2Writer.h"

#include <string>
#include <vector>

using quenvar::test::Sf2Writer;

namespace
{
using Bytes = std::vector<uint8_t>;

std::vector<int16_t> wave (int n, int period)
{
    std::vector<int16_t> frames ((size_t) n);
    for (int i = 0; i < n; ++i)
        frames[(size_t) i] = (int16_t) ((i % period) * (60000 / period) - 30000);
    return frames;
}

Bytes bytesOf (const juce::MemoryBlock& block)
{
    const auto* begin = static_cast<const uint8_t*> (block.getData());
    return Bytes (begin, begin + block.getSize());
}

Bytes bytesOf (const std::string& text)
{
    return Bytes (text.begin(), text.end());
}

//==============================================================================
Bytes simpleSoundFont()
{
    Sf2Writer sf2;
    const int s = sf2.addSample (wave (200, 50), 44100, 60, 10, 190);
    const int i = sf2.addInstrument ("I", { { Sf2Writer::gen (54, 1), Sf2Writer::sample (s) } });
    sf2.addPreset ("P", 0, 0, { { Sf2Writer::instrument (i) } });
    return bytesOf (sf2.toMemory());
}

// Two presets (one on the percussion bank), layered zones with filter,
// envelope, tuning and pan generators, a stereo pair and modulators.
Bytes layeredSoundFont (bool compressed)
{
    using G = Sf2Writer;
    Sf2Writer sf2;
    const int left = sf2.addSample (wave (400, 40), 22050, 64, 4, 360);
    const int right = sf2.addSample (wave (240, 24), 48000, 60, 30, 200);
    const int a = sf2.addInstrument ("A", { { G::gen (38, -1200), G::gen (54, 1), G::gen (8, 3000), G::gen (9, 900) }, { G::keyRange (0, 72), G::velRange (1, 127), G::gen (51, 12), G::gen (17, -500), G::sample (left) }, { G::gen (17, 500), G::gen (36, 2000), G::gen (37, 500), G::sample (right) } });
    const int b = sf2.addInstrument ("B", { { G::gen (34, -32768), G::gen (56, 50), G::gen (57, 1), G::sample (right) } });
    sf2.addPreset ("Layer", 0, 1, { { G::gen (51, 2) }, { G::keyRange (0, 96), G::instrument (a) }, { G::instrument (b) } });
    sf2.addPreset ("Drums", 128, 0, { { G::instrument (b) } });
    sf2.addInstrumentModulator (0, 0, { 0x00ca, 8, 2400, 0, 0 });
    sf2.addInstrumentModulator (0, 1, { 0x0081, 6, 100, 0x0002, 2 });
    sf2.addPresetModulator (0, 1, { 0x00ca, 8, -400, 0, 0 });
    if (compressed)
    {
        sf2.versionMajor = 3;
        sf2.compressSamples = true;
    }
    return bytesOf (sf2.toMemory());
}

//==============================================================================
// SFZ instruments, cut at NUL bytes into the files 0.sfz .. 3.sfz; the
// sample names pick the generated recordings. String literals of the
// standard library, so that the NUL bytes stay in.
using namespace std::string_literals;
const std::string sfzTexts[] = {
    "<region> sample=a.wav\n"s,

    "<global> ampeg_attack=0.01 ampeg_release=0.3 fil_type=lpf_2p cutoff=800 resonance=12 fil_veltrack=2400\n"
    "<group> lokey=0 hikey=63 pitch_keycenter=48\n<region> sample=b.wav loop_mode=loop_continuous\n"
    "<group> lokey=64 hikey=127 pitch_keycenter=72 tune=-30 volume=6\n<region> sample=c.wav pan=-100\n"
    "<region> sample=d.wav pan=100 offset=0 end=0\n"s,

    "<control> set_cc1=64 #define $KEY 60\n"
    "<region> sample=e.wav key=$KEY amplitude_oncc1=100 cutoff=2000 fil_type=hpf_2p cutoff_oncc1=-1200 pitchlfo_depth=50\n"
    "<region> sample=f.wav lokey=61 hikey=90 fileg_attack=0.2 fileg_depth=2400 pitcheg_decay=0.5 pitcheg_depth=-1200 count=3\n"s,

    "<group> group=1 off_by=2 trigger=attack\n<region> sample=a.wav lokey=0 hikey=80 seq_length=2 seq_position=1\n"
    "<region> sample=b.wav lokey=0 hikey=80 seq_length=2 seq_position=2\n"
    "<group> group=2 off_by=1 off_mode=fast\n<region> sample=c.wav lokey=81 hikey=127 trigger=release rt_decay=6\n"
    "<region> sample=e.wav sw_lokey=24 sw_hikey=26 sw_last=24 lokey=30 hikey=100\n"
    "<region> sample=f.wav lochan=10 hichan=10 amp_velcurve_1=1 amp_veltrack=-100\n"s,

    // Three instruments, one including another.
    "<region> sample=a.wav\0<region> sample=c.wav loop_mode=one_shot\0#include \"1.sfz\"\n<region> sample=e.wav transpose=12\n"s,
};

//==============================================================================
// MIDI streams: a delta time (one byte, or two with the first's top bit
// set), then a message, running status allowed.
const Bytes streams[] = {
    // A note held and released.
    { 0, 0x90, 60, 100, 0x90, 0x00, 0x80, 60, 0 },
    // A chord past any small polyphony, the sustain pedal, a release under
    // it, pitch bend, channel pressure and the pedal lifted.
    { 0, 0x90, 48, 127, 0, 52, 90, 0, 55, 80, 0, 60, 70, 0, 64, 60, 0, 67, 50, 10, 0xb0, 64, 127, 20, 0x80, 48, 0, 20, 0xe0, 0, 127, 20, 0x7f, 0, 50, 0xd0, 100, 0x81, 0x00, 0xb0, 64, 0, 0x81, 0x00, 0xb0, 123, 0 },
    // Bank select and program changes between notes, on the drum channel
    // too, with all sound off at the end.
    { 0, 0xb0, 0, 1, 0, 0xc0, 1, 0, 0x90, 62, 100, 0x40, 0x00, 0xb0, 0, 0, 0, 0xc0, 0, 0, 0x99, 36, 127, 0x40, 0x00, 0xc0, 2, 0, 0x90, 70, 64, 0x40, 0x00, 0xb0, 120, 0 },
    // Controllers moving under held notes, key switches, velocity 0 as a
    // note off, short messages and system bytes.
    { 0, 0xb0, 1, 127, 0, 0x90, 24, 100, 0, 60, 1, 1, 72, 127, 5, 0xb0, 1, 0, 5, 7, 0, 5, 10, 127, 5, 11, 0, 3, 0xa0, 60, 127, 3, 0xf8, 3, 0xfe, 3, 0x90, 60, 0, 3, 0xe0, 0x7f, 3, 0x90, 72, 0x40, 0x00, 0xb0, 121, 0 },
};

struct Render
{
    uint8_t blockSize, rateAndInterpolation, polyphony, preset;
};

// Small blocks at 44.1 kHz linear, one-sample blocks at 96 kHz cubic, large
// blocks at 22.05 kHz sinc with two voices.
const Render renders[] = {
    { 63, 1, 15, 0 },
    { 0, 3 | (1 << 2), 63, 1 },
    { 0xc5, 0 | (2 << 2), 1, 2 },
};

Bytes input (const Render& render, bool sfz, const Bytes& bank, const Bytes& stream)
{
    Bytes bytes { render.blockSize, render.rateAndInterpolation, render.polyphony, render.preset, (uint8_t) (sfz ? 1 : 0), 0x40, 0x20, 0x50, 0xb0, 0x80, 0x40, 0 };
    bytes.push_back ((uint8_t) (bank.size() & 0xff));
    bytes.push_back ((uint8_t) (bank.size() >> 8));
    bytes.insert (bytes.end(), bank.begin(), bank.end());
    bytes.insert (bytes.end(), stream.begin(), stream.end());
    return bytes;
}

bool write (const juce::File& folder, const juce::String& name, const Bytes& bytes)
{
    return folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size());
}
} // namespace

int main (int argc, char** argv)
{
    juce::File folder;
    if (const int failed = quenvar::test::openSeedFolder (argc, argv, folder))
        return failed;

    std::vector<std::pair<juce::String, std::pair<bool, Bytes>>> banks {
        { "sf2-simple", { false, simpleSoundFont() } },
        { "sf2-layered", { false, layeredSoundFont (false) } },
        { "sf3-layered", { false, layeredSoundFont (true) } },
    };
    int index = 0;
    for (const auto& text : sfzTexts)
        banks.push_back ({ "sfz-" + juce::String (index++), { true, bytesOf (text) } });

    bool ok = true;
    for (const auto& [name, bank] : banks)
        for (size_t s = 0; s < std::size (streams); ++s)
            for (size_t r = 0; r < std::size (renders); ++r)
                ok = write (folder, name + "-" + juce::String ((int) s) + "-" + juce::String ((int) r), input (renders[r], bank.first, bank.second, streams[s]))
                     && ok;
    return ok ? 0 : 1;
}
