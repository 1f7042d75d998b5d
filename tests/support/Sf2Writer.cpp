/*
 * Serialises samples, instruments, presets and modulators held in memory into a SoundFont 2 RIFF
 * file, with switches that omit, replace, resize, leave unpadded or truncate parts of it. toMemory
 * writes three LIST groups in a fixed order. buildList writes each listed chunk, taking its body
 * from chunkBody, which prefers a replaced body over the one buildChunk generates. Zones are
 * indexed by their position across all presets or all instruments, and the bag, modulator and
 * generator chunks each walk that same order. Samples are stored either as 16-bit frames followed
 * by zero padding, or encoded one by one through JUCE's Ogg Vorbis writer when compressSamples is
 * set.
 */
#include "Sf2Writer.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace quenvar::test
{
namespace
{
// The smpl and sm24 chunks put 46 zero frames after each sample, and sampleStartFrame adds the
// same 46, so the PCM offsets in shdr stay in step with the data.
constexpr int zeroFramesAfterSample = 46;

void putU8 (juce::MemoryOutputStream& out, int value)
{
    out.writeByte ((char) value);
}

void putU16 (juce::MemoryOutputStream& out, int value)
{
    out.writeShort ((short) value); // JUCE writes little-endian
}

void putU32 (juce::MemoryOutputStream& out, uint32_t value)
{
    out.writeInt ((int) value);
}

void putName (juce::MemoryOutputStream& out, const juce::String& name)
{
    char field[20] = {};
    // For example, a 25-character name keeps 19 bytes plus a zero; shorter names are zero-filled
    // up to the 20-byte field.
    name.copyToUTF8 (field, sizeof (field)); // zero-terminated, cut to fit
    out.write (field, sizeof (field));
}

void putId (juce::MemoryOutputStream& out, const std::string& id)
{
    // Exactly four bytes are written, so an id needs at least four characters.
    out.write (id.data(), 4);
}
} // namespace

int Sf2Writer::addSample (std::vector<int16_t> frames, uint32_t sampleRate, int rootKey, uint32_t loopStart, uint32_t loopEnd)
{
    Sample s;
    // The default name comes from the index: the third sample added is named "Sample 2".
    s.name = "Sample " + juce::String ((int) samples.size());
    s.frames = std::move (frames);
    s.sampleRate = sampleRate;
    s.rootKey = (uint8_t) rootKey;
    s.loopStart = loopStart;
    s.loopEnd = loopEnd;
    return addSample (s);
}

int Sf2Writer::addSample (const Sample& sample)
{
    samples.push_back (sample);
    return (int) samples.size() - 1;
}

int Sf2Writer::addStereoSample (std::vector<int16_t> left, std::vector<int16_t> right, uint32_t sampleRate, int rootKey, uint32_t loopStart, uint32_t loopEnd)
{
    // The two halves are added as consecutive samples. Each is then marked left or right and
    // linked to the other's index, and the left index is returned.
    const int leftIndex = addSample (std::move (left), sampleRate, rootKey, loopStart, loopEnd);
    const int rightIndex = addSample (std::move (right), sampleRate, rootKey, loopStart, loopEnd);

    samples[(size_t) leftIndex].sampleType = leftSample;
    samples[(size_t) leftIndex].sampleLink = (uint16_t) rightIndex;
    samples[(size_t) rightIndex].sampleType = rightSample;
    samples[(size_t) rightIndex].sampleLink = (uint16_t) leftIndex;
    return leftIndex;
}

int Sf2Writer::addInstrument (const juce::String& name, std::vector<Zone> zones)
{
    instruments.push_back ({ name, std::move (zones) });
    return (int) instruments.size() - 1;
}

int Sf2Writer::addPreset (const juce::String& name, int bank, int program, std::vector<Zone> zones)
{
    presets.push_back ({ name, std::move (zones), bank, program });
    return (int) presets.size() - 1;
}

void Sf2Writer::addInstrumentModulator (int instrument, int zone, const Modulator& modulator)
{
    // Modulators are kept by item and zone index and are looked up only when chunks are built.
    // They can therefore be added before or after the zone itself, but they are written only if
    // that zone exists by then.
    instrumentModulators[{ instrument, zone }].push_back (modulator);
}

void Sf2Writer::addPresetModulator (int preset, int zone, const Modulator& modulator)
{
    presetModulators[{ preset, zone }].push_back (modulator);
}

juce::MemoryBlock Sf2Writer::compressedSample (int index) const
{
    const auto& s = samples[(size_t) index];
    juce::MemoryBlock stream;

    // A sample marked as damaged gets 400 bytes of a fixed arithmetic pattern in place of encoded
    // audio. It is the same each time it is asked for, so the offsets in shdr match the bytes in
    // smpl.
    if (damagedSamples.count (index) != 0)
    {
        stream.setSize (400);
        for (size_t i = 0; i < stream.getSize(); ++i)
            stream[i] = (char) (i * 37 + 11);
        return stream;
    }

    juce::AudioBuffer<float> buffer (1, (int) s.frames.size());
    // Frames are scaled by 1/32768, so -32768 maps to -1.0 and 32767 to just under 1.0.
    for (size_t i = 0; i < s.frames.size(); ++i)
        buffer.setSample (0, (int) i, s.frames[i] / 32768.0f);

    juce::OggVorbisAudioFormat format;
    // The writer owns the new MemoryOutputStream, which writes into stream. If no writer can be
    // made, stream stays empty and shdr gives that sample a zero-length range.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::MemoryOutputStream (stream, false), s.sampleRate, 1, 16, {}, 10));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    writer.reset(); // flushes the stream's last pages
    return stream;
}

bool Sf2Writer::hasLowBytes() const
{
    for (const auto& s : samples)
        if (! s.lowBytes.empty())
            return true;
    return false;
}

uint32_t Sf2Writer::sampleStartFrame (int sampleIndex) const
{
    uint32_t start = 0;
    // Each earlier sample takes its frames plus the padding. For example, with samples of 100 and
    // 50 frames, sample 2 starts at 100 + 46 + 50 + 46 = 242.
    for (int i = 0; i < sampleIndex && i < (int) samples.size(); ++i)
        start += (uint32_t) (samples[(size_t) i].frames.size() + zeroFramesAfterSample);
    return start;
}

juce::MemoryBlock Sf2Writer::buildChunk (const std::string& id) const
{
    juce::MemoryOutputStream out;

    // Headers and bags of presets and instruments share their layout.
    auto writeHeaders = [&] (const std::vector<Named>& list, bool isPreset)
    {
        int bag = 0;
        // The loop runs one past the end to write the EOP or EOI terminal record. A preset record
        // is 38 bytes (name, program, bank, bag, three zero longs); an instrument record is 22
        // bytes (name, bag).
        for (size_t i = 0; i <= list.size(); ++i)
        {
            const bool terminal = i == list.size();
            putName (out, terminal ? juce::String (isPreset ? "EOP" : "EOI") : list[i].name);
            if (isPreset)
            {
                putU16 (out, terminal ? 0 : list[i].program);
                putU16 (out, terminal ? 0 : list[i].bank);
            }
            // bag is the index of the item's first zone. For example, presets with 2 and 3 zones
            // get 0 and 2, and the terminal gets 5.
            putU16 (out, bag);
            if (isPreset)
                for (int k = 0; k < 3; ++k)
                    putU32 (out, 0);
            if (! terminal)
                bag += (int) list[i].zones.size();
        }
    };

    auto modulatorsOf = [] (const std::map<ZoneKey, std::vector<Modulator>>& all, int item, int zone)
    {
        const auto found = all.find ({ item, zone });
        return found != all.end() ? found->second : std::vector<Modulator> {};
    };

    auto writeBags = [&] (const std::vector<Named>& list, const std::map<ZoneKey, std::vector<Modulator>>& modulators)
    {
        // Each zone's bag holds the running counts of the generators and modulators before it, and
        // the final pair closes the last zone's range.
        int generator = 0, modulator = 0;
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t z = 0; z < list[i].zones.size(); ++z)
            {
                putU16 (out, generator);
                putU16 (out, modulator);
                generator += (int) list[i].zones[z].size();
                // This walks items and zones in the same order as writeModulators, so each bag's
                // modulator index points at that zone's own records.
                modulator += (int) modulatorsOf (modulators, (int) i, (int) z).size();
            }
        putU16 (out, generator);
        putU16 (out, modulator);
    };

    auto writeModulators = [&] (const std::vector<Named>& list, const std::map<ZoneKey, std::vector<Modulator>>& modulators)
    {
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t z = 0; z < list[i].zones.size(); ++z)
                for (const auto& m : modulatorsOf (modulators, (int) i, (int) z))
                {
                    putU16 (out, m.source);
                    putU16 (out, m.destination);
                    // Signed amounts are cast to 16 bits, so negative values are stored in two's
                    // complement; generators at 1113 do the same.
                    putU16 (out, (uint16_t) m.amount);
                    putU16 (out, m.amountSource);
                    putU16 (out, m.transform);
                }
        // Ten zero bytes, five 16-bit fields, form the terminal modulator record.
        out.writeRepeatedByte (0, 10);
    };

    // Where each compressed sample's stream starts in the sample chunk, and its end.
    auto streamOffsets = [&]
    {
        std::vector<std::pair<uint32_t, uint32_t>> offsets;
        uint32_t at = 0;
        for (size_t i = 0; i < samples.size(); ++i)
        {
            // Every sample is encoded here only to measure it, and the smpl chunk encodes it
            // again. The offsets rely on both passes producing the same length.
            const auto size = (uint32_t) compressedSample ((int) i).getSize();
            offsets.push_back ({ at, at + size });
            at += size;
        }
        return offsets;
    };

    auto writeGenerators = [&] (const std::vector<Named>& list)
    {
        for (const auto& item : list)
            for (const auto& zone : item.zones)
                for (const auto& g : zone)
                {
                    putU16 (out, g.number);
                    putU16 (out, (uint16_t) g.amount);
                }
        // Four zero bytes form the terminal generator record.
        putU32 (out, 0);
    };

    if (id == "ifil")
    {
        putU16 (out, versionMajor);
        putU16 (out, versionMinor);
    }
    else if (id == "isng")
        out.write ("EMU8000", 8);
    else if (id == "INAM")
        out.write ("Test bank", 10);
    else if (id == "smpl" && compressSamples)
    {
        // Compressed streams sit back to back with no zero padding, unlike the PCM branch, and
        // shdr uses byte offsets to match.
        for (size_t i = 0; i < samples.size(); ++i)
            out << compressedSample ((int) i);
    }
    else if (id == "smpl")
    {
        for (const auto& s : samples)
        {
            for (auto frame : s.frames)
                putU16 (out, (uint16_t) frame);
            for (int i = 0; i < zeroFramesAfterSample; ++i)
                putU16 (out, 0);
        }
    }
    else if (id == "sm24")
    {
        for (const auto& s : samples)
        {
            // One low byte is written per frame, zero wherever lowBytes runs short, followed by
            // the same padding, so sm24 lines up frame for frame with smpl.
            for (size_t i = 0; i < s.frames.size(); ++i)
                putU8 (out, i < s.lowBytes.size() ? s.lowBytes[i] : 0);
            out.writeRepeatedByte (0, zeroFramesAfterSample);
        }
    }
    else if (id == "phdr")
        writeHeaders (presets, true);
    else if (id == "inst")
        writeHeaders (instruments, false);
    else if (id == "pbag")
        writeBags (presets, presetModulators);
    else if (id == "ibag")
        writeBags (instruments, instrumentModulators);
    else if (id == "pgen")
        writeGenerators (presets);
    else if (id == "igen")
        writeGenerators (instruments);
    else if (id == "pmod")
        writeModulators (presets, presetModulators);
    else if (id == "imod")
        writeModulators (instruments, instrumentModulators);
    else if (id == "shdr")
    {
        const auto streams = compressSamples ? streamOffsets() : std::vector<std::pair<uint32_t, uint32_t>> {};
        for (size_t i = 0; i <= samples.size(); ++i)
        {
            if (i == samples.size())
            {
                putName (out, "EOS");
                // The 20-byte name plus 26 zero bytes give the terminal record the same 46-byte
                // size as every sample header.
                out.writeRepeatedByte (0, 26);
                break;
            }
            const auto& s = samples[i];
            putName (out, s.name);
            if (compressSamples)
            {
                // Byte offsets of the stream; loop points count from the sample's first frame.
                putU32 (out, streams[i].first);
                putU32 (out, streams[i].second);
                putU32 (out, s.loopStart);
                putU32 (out, s.loopEnd);
            }
            else
            {
                // PCM offsets are frame positions within smpl. For example, a sample starting at
                // frame 242 with a loop of 10..90 gets loop points 252 and 332.
                const uint32_t start = sampleStartFrame ((int) i);
                putU32 (out, start);
                putU32 (out, start + (uint32_t) s.frames.size());
                putU32 (out, start + s.loopStart);
                putU32 (out, start + s.loopEnd);
            }
            putU32 (out, s.sampleRate);
            putU8 (out, s.rootKey);
            putU8 (out, s.pitchCorrection);
            putU16 (out, s.sampleLink);
            // In compressed mode, every sample type also carries the compressed flag, combined
            // with OR.
            putU16 (out, compressSamples ? (s.sampleType | sf2::compressedSample) : s.sampleType);
        }
    }

    return out.getMemoryBlock();
}

juce::MemoryBlock Sf2Writer::chunkBody (const std::string& id) const
{
    const auto replaced = replacedChunks.find (id);
    // A replaced body is written exactly as given and bypasses buildChunk, for sample chunks too.
    return replaced != replacedChunks.end() ? replaced->second : buildChunk (id);
}

juce::MemoryBlock Sf2Writer::buildList (const char* listType, const std::vector<std::string>& ids) const
{
    juce::MemoryOutputStream out;
    out.write (listType, 4);

    auto writeChunk = [&] (const std::string& id, const juce::MemoryBlock& body)
    {
        // An omitted chunk leaves no id, size or body, and the chunks after it close up.
        if (omittedChunks.count (id) != 0)
            return;
        const auto claimed = claimedSizes.find (id);
        putId (out, id);
        // A claimed size replaces only the size field; the real body is still written in full, so
        // the field and the data can disagree.
        putU32 (out, claimed != claimedSizes.end() ? claimed->second : (uint32_t) body.getSize());
        out.write (body.getData(), body.getSize());
        // An odd-sized body gets one zero pad byte that the size does not count, unless the id is
        // in unpaddedChunks. For example, a 13-byte body takes 14 bytes.
        if (body.getSize() % 2 != 0 && unpaddedChunks.count (id) == 0)
            putU8 (out, 0);
    };

    for (const auto& id : ids)
        if (id != "sm24" || hasLowBytes())
            writeChunk (id, chunkBody (id));

    if (std::string (listType) == "pdta")
        for (const auto& [id, body] : extraPdtaChunks)
            writeChunk (id, body);

    return out.getMemoryBlock();
}

juce::MemoryBlock Sf2Writer::toMemory() const
{
    const std::pair<const char*, std::vector<std::string>> lists[] = {
        { "INFO", { "ifil", "isng", "INAM" } },
        { "sdta", { "smpl", "sm24" } },
        { "pdta", { "phdr", "pbag", "pmod", "pgen", "inst", "ibag", "imod", "igen", "shdr" } },
    };

    juce::MemoryOutputStream body;
    body.write (formType.toRawUTF8(), 4);

    for (const auto& [type, ids] : lists)
    {
        // Omitting a LIST type drops that whole group, including its header.
        if (omittedChunks.count (type) != 0)
            continue;
        const auto list = buildList (type, ids);
        const auto claimed = claimedSizes.find (type);
        body.write ("LIST", 4);
        putU32 (body, claimed != claimedSizes.end() ? claimed->second : (uint32_t) list.getSize());
        body.write (list.getData(), list.getSize());
    }

    juce::MemoryOutputStream file;
    file.write ("RIFF", 4);
    // The RIFF size is the body's length, form id included, plus riffSizeAdjust, which can also be
    // negative.
    putU32 (file, (uint32_t) ((int64_t) body.getDataSize() + riffSizeAdjust));
    file.write (body.getData(), body.getDataSize());

    auto bytes = file.getMemoryBlock();
    // A negative truncateAt, or one at or past the end, leaves the bytes whole; otherwise the
    // finished file is cut to that length.
    if (truncateAt >= 0 && (size_t) truncateAt < bytes.getSize())
        bytes.setSize ((size_t) truncateAt);
    return bytes;
}

bool Sf2Writer::writeTo (const juce::File& file) const
{
    const auto bytes = toMemory();
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}
} // namespace quenvar::test
