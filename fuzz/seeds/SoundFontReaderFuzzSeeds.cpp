// Writes the seed corpus of SoundFontReaderFuzz: small banks from the test
// writer that reach every stage of the reader (globals, offsets, loops,
// several presets and instruments, stereo pairs, odd chunks, modulators,
// Ogg Vorbis samples, 24-bit samples), and damaged versions of the newer
// chunks: modulator lists cut mid-record, a low-byte chunk of the wrong size,
// compressed samples whose streams are junk.
#include "SeedFolder.h"
#include "support/Sf2Writer.h"

#include <algorithm>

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

// A chunk's built body with its last `cut` bytes left out, or `grow` bytes
// of junk appended.
juce::MemoryBlock resized (const Sf2Writer& sf2, const char* id, int cut, int grow = 0)
{
    auto body = sf2.buildChunk (id);
    body.setSize (body.getSize() - (size_t) std::min<int> (cut, (int) body.getSize()), false);
    for (int i = 0; i < grow; ++i)
        body.append ("\x5a", 1);
    return body;
}

Sf2Writer withModulators()
{
    auto sf2 = layered();
    sf2.addInstrumentModulator (0, 0, { 0x00ca, 8, 2400, 0, 0 });
    sf2.addInstrumentModulator (0, 1, { 0x0081, 6, 100, 0x0002, 2 });
    sf2.addPresetModulator (0, 1, { 0x00ca, 8, -400, 0, 0 });
    return sf2;
}

bool write (const juce::File& folder, const char* name, const Sf2Writer& sf2)
{
    return sf2.writeTo (folder.getChildFile (name));
}
} // namespace

int main (int argc, char** argv)
{
    juce::File folder;
    if (const int failed = quenvar::test::openSeedFolder (argc, argv, folder))
        return failed;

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

    // Modulator lists whose size is no multiple of a record: one cut short
    // and unpadded (odd), one with junk after its terminal record.
    auto oddModulators = withModulators();
    oddModulators.replacedChunks["imod"] = resized (oddModulators, "imod", 3);
    oddModulators.unpaddedChunks.insert ("imod");
    oddModulators.replacedChunks["pmod"] = resized (oddModulators, "pmod", 0, 7);

    auto with24Bit = simple();
    auto sample = Sf2Writer::Sample {};
    sample.frames = wave (20);
    sample.lowBytes.assign (20, 0x5a);
    with24Bit.addSample (sample);

    // Low bytes for fewer frames than the sample chunk holds, and for more.
    auto shortLowBytes = with24Bit;
    shortLowBytes.replacedChunks["sm24"] = resized (with24Bit, "sm24", 9);
    shortLowBytes.unpaddedChunks.insert ("sm24");
    auto longLowBytes = with24Bit;
    longLowBytes.replacedChunks["sm24"] = resized (with24Bit, "sm24", 0, 64);

    // Ogg Vorbis samples of which one stream is junk; then one whose last
    // pages are zeroed where the header still places it.
    auto brokenStreams = withModulators();
    brokenStreams.versionMajor = 3;
    brokenStreams.compressSamples = true;
    brokenStreams.damagedSamples.insert (0);
    auto cutStreams = brokenStreams;
    cutStreams.damagedSamples.clear();
    auto smpl = cutStreams.buildChunk ("smpl");
    std::fill_n (static_cast<char*> (smpl.getData()) + smpl.getSize() - 40, 40, 0);
    cutStreams.replacedChunks["smpl"] = smpl;

    const bool ok = write (folder, "simple.sf2", simple())
                    && write (folder, "layered.sf2", layered())
                    && write (folder, "odd-chunk.sf2", oddChunk)
                    && write (folder, "truncated.sf2", truncated)
                    && write (folder, "version3.sf2", soundFont3)
                    && write (folder, "compressed.sf3", compressed)
                    && write (folder, "modulators.sf2", withModulators())
                    && write (folder, "odd-modulators.sf2", oddModulators)
                    && write (folder, "sm24.sf2", with24Bit)
                    && write (folder, "sm24-short.sf2", shortLowBytes)
                    && write (folder, "sm24-long.sf2", longLowBytes)
                    && write (folder, "broken-ogg.sf3", brokenStreams)
                    && write (folder, "cut-ogg.sf3", cutStreams);
    return ok ? 0 : 1;
}
