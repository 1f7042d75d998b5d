#include "Sf2Writer.h"

namespace quenvar::test
{
namespace
{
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
    name.copyToUTF8 (field, sizeof (field)); // zero-terminated, cut to fit
    out.write (field, sizeof (field));
}

void putId (juce::MemoryOutputStream& out, const std::string& id)
{
    out.write (id.data(), 4);
}
} // namespace

int Sf2Writer::addSample (std::vector<int16_t> frames, uint32_t sampleRate, int rootKey, uint32_t loopStart, uint32_t loopEnd)
{
    Sample s;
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

uint32_t Sf2Writer::sampleStartFrame (int sampleIndex) const
{
    uint32_t start = 0;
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
        for (size_t i = 0; i <= list.size(); ++i)
        {
            const bool terminal = i == list.size();
            putName (out, terminal ? juce::String (isPreset ? "EOP" : "EOI") : list[i].name);
            if (isPreset)
            {
                putU16 (out, terminal ? 0 : list[i].program);
                putU16 (out, terminal ? 0 : list[i].bank);
            }
            putU16 (out, bag);
            if (isPreset)
                for (int k = 0; k < 3; ++k)
                    putU32 (out, 0);
            if (! terminal)
                bag += (int) list[i].zones.size();
        }
    };

    auto writeBags = [&] (const std::vector<Named>& list)
    {
        int generator = 0;
        for (const auto& item : list)
            for (const auto& zone : item.zones)
            {
                putU16 (out, generator);
                putU16 (out, 0);
                generator += (int) zone.size();
            }
        putU16 (out, generator);
        putU16 (out, 0);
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
    else if (id == "phdr")
        writeHeaders (presets, true);
    else if (id == "inst")
        writeHeaders (instruments, false);
    else if (id == "pbag")
        writeBags (presets);
    else if (id == "ibag")
        writeBags (instruments);
    else if (id == "pgen")
        writeGenerators (presets);
    else if (id == "igen")
        writeGenerators (instruments);
    else if (id == "pmod" || id == "imod")
        out.writeRepeatedByte (0, 10);
    else if (id == "shdr")
    {
        for (size_t i = 0; i <= samples.size(); ++i)
        {
            if (i == samples.size())
            {
                putName (out, "EOS");
                out.writeRepeatedByte (0, 26);
                break;
            }
            const auto& s = samples[i];
            const uint32_t start = sampleStartFrame ((int) i);
            putName (out, s.name);
            putU32 (out, start);
            putU32 (out, start + (uint32_t) s.frames.size());
            putU32 (out, start + s.loopStart);
            putU32 (out, start + s.loopEnd);
            putU32 (out, s.sampleRate);
            putU8 (out, s.rootKey);
            putU8 (out, s.pitchCorrection);
            putU16 (out, s.sampleLink);
            putU16 (out, s.sampleType);
        }
    }

    return out.getMemoryBlock();
}

juce::MemoryBlock Sf2Writer::chunkBody (const std::string& id) const
{
    const auto replaced = replacedChunks.find (id);
    return replaced != replacedChunks.end() ? replaced->second : buildChunk (id);
}

juce::MemoryBlock Sf2Writer::buildList (const char* listType, const std::vector<std::string>& ids) const
{
    juce::MemoryOutputStream out;
    out.write (listType, 4);

    auto writeChunk = [&] (const std::string& id, const juce::MemoryBlock& body)
    {
        if (omittedChunks.count (id) != 0)
            return;
        const auto claimed = claimedSizes.find (id);
        putId (out, id);
        putU32 (out, claimed != claimedSizes.end() ? claimed->second : (uint32_t) body.getSize());
        out.write (body.getData(), body.getSize());
        if (body.getSize() % 2 != 0)
            putU8 (out, 0);
    };

    for (const auto& id : ids)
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
        { "sdta", { "smpl" } },
        { "pdta", { "phdr", "pbag", "pmod", "pgen", "inst", "ibag", "imod", "igen", "shdr" } },
    };

    juce::MemoryOutputStream body;
    body.write (formType.toRawUTF8(), 4);

    for (const auto& [type, ids] : lists)
    {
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
    putU32 (file, (uint32_t) ((int64_t) body.getDataSize() + riffSizeAdjust));
    file.write (body.getData(), body.getDataSize());

    auto bytes = file.getMemoryBlock();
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
