// Writes the seed corpus of SoundFontReaderFuzz: small banks from the test
// writer that reach every stage of the reader (globals, offsets, loops,
// several presets and instruments, stereo pairs, odd chunks, modulators,
// Ogg Vorbis samples, 24-bit samples).
#include "support/Sf2Writer.h"

#include <iostream>

using quenvar::test::Sf2Writer;

namespace
{
std::vector<int16_t> wave (int n)
{
    std::vector<int16_t> frames ((size_t) n);
    for (int i = 0; i < n; ++i)
        frames[(size_t) i] = (int16_t) ((i * 977) % 20000 - 10000);
    return frames;
}

Sf2Writer simple()
{
    Sf2Writer sf2;
    const int s = sf2.addSample (wave (32), 44100, 60, 8, 24);
    const int i = sf2.addInstrument ("I", { { Sf2Writer::sample (s) } });
    sf2.addPreset ("P", 0, 0, { { Sf2Writer::instrument (i) } });
    return sf2;
}

Sf2Writer layered()
{
    using G = Sf2Writer;
    Sf2Writer sf2;
    const int left = sf2.addSample (wave (40), 22050, 64, 4, 36);
    const int right = sf2.addSample (wave (24), 0, 255, 30, 10);
    const int a = sf2.addInstrument ("A", { { G::gen (38, -1200), G::gen (54, 1), G::gen (57, 2) }, { G::keyRange (72, 60), G::velRange (1, 100), G::gen (0, 2), G::gen (1, -3), G::gen (2, 1), G::gen (3, 5), G::sample (left) }, { G::gen (4, 1), G::gen (12, -1), G::gen (45, 1), G::gen (50, -1), G::gen (58, -1), G::sample (right) } });
    const int b = sf2.addInstrument ("B", { { G::gen (34, -32768), G::gen (56, 50), G::sample (right) } });
    sf2.addPreset ("Layer", 0, 1, { { G::gen (51, 2), G::gen (17, 250) }, { G::keyRange (0, 48), G::gen (48, 30), G::instrument (a) }, { G::instrument (b) }, { G::instrument (5) } });
    sf2.addPreset ("Drums", 128, 0, { { G::instrument (b) } });
    return sf2;
}

bool write (const juce::File& folder, const char* name, const Sf2Writer& sf2)
{
    return sf2.writeTo (folder.getChildFile (name));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <corpus folder>\n";
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
        return 1;

    auto oddChunk = simple();
    oddChunk.extraPdtaChunks.push_back ({ "xtra", juce::MemoryBlock ("abc", 3) });

    auto truncated = layered();
    truncated.truncateAt = (int64_t) truncated.toMemory().getSize() - 20;

    auto soundFont3 = simple();
    soundFont3.versionMajor = 3;

    // Ogg Vorbis samples in an odd sample chunk left without its pad byte.
    auto compressed = layered();
    compressed.versionMajor = 3;
    compressed.compressSamples = true;
    compressed.unpaddedChunks.insert ("smpl");

    auto withModulators = layered();
    withModulators.addInstrumentModulator (0, 0, { 0x00ca, 8, 2400, 0, 0 });
    withModulators.addInstrumentModulator (0, 1, { 0x0081, 6, 100, 0x0002, 2 });
    withModulators.addPresetModulator (0, 1, { 0x00ca, 8, -400, 0, 0 });

    auto with24Bit = simple();
    auto sample = Sf2Writer::Sample {};
    sample.frames = wave (20);
    sample.lowBytes.assign (20, 0x5a);
    with24Bit.addSample (sample);

    const bool ok = write (folder, "simple.sf2", simple())
                    && write (folder, "layered.sf2", layered())
                    && write (folder, "odd-chunk.sf2", oddChunk)
                    && write (folder, "truncated.sf2", truncated)
                    && write (folder, "version3.sf2", soundFont3)
                    && write (folder, "compressed.sf3", compressed)
                    && write (folder, "modulators.sf2", withModulators)
                    && write (folder, "sm24.sf2", with24Bit);
    return ok ? 0 : 1;
}
