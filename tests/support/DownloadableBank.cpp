/*
 * Builds an in-memory ZIP of an SFZ bank folder and a JSON catalogue entry for it, for download
 * tests. The catalogue records the archive's SHA-256 and byte size, so a client can check what it
 * fetched.
 */
#include "DownloadableBank.h"

#include "WavWriter.h"

#include <juce_cryptography/juce_cryptography.h>

namespace quenvar::test
{
juce::MemoryBlock playableBankArchive()
{
    WavWriter wav;
    // 4410 samples at 44100 Hz is 0.1 s of a 440 Hz sine. MIDI key 69 is A440, so pitch_keycenter
    // 69 plays it at its own pitch.
    wav.channels = { sineWave (4410, 440.0, 44100.0) };
    juce::ZipFile::Builder builder;
    // Entries are compressed at level 6. The stream keeps its own copy of the WAV bytes, and the
    // builder takes ownership of it.
    builder.addEntry (new juce::MemoryInputStream (wav.toMemory(), true), 6, "Norvane Orquesta/Samples/la.wav", juce::Time::getCurrentTime());
    for (auto* name : { "Tutti", "Cuerdas" })
    {
        const juce::String text = "<region> sample=Samples/la.wav pitch_keycenter=69\n";
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 6, juce::String ("Norvane Orquesta/") + name + ".sfz", juce::Time::getCurrentTime());
    }
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

juce::String catalogueFor (const juce::String& archiveUrl, const juce::MemoryBlock& archive)
{
    // The digest and size are computed from the exact archive bytes passed in.
    return "{ \"bancos\": [ { \"url\": \"" + archiveUrl + "\", \"carpeta\": \"Norvane Orquesta\", \"sha256\": \""
           + juce::SHA256 (archive).toHexString() + "\", \"bytes\": " + juce::String ((juce::int64) archive.getSize())
           + ", \"id\": \"orquesta\", \"version\": 3 } ] }";
}
} // namespace quenvar::test
