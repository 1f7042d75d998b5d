// Writes the seed corpus of MidiFileReaderFuzz: the damaged files the tests
// play (chunks that are not tracks, type 2, type 0 of two tracks, track
// lengths one byte off both ways) and files that reach the rest of the
// reader: running status, SysEx, tempo changes, an SMPTE time division and
// a track cut short by the end of the file.
#include "SeedFolder.h"
#include "support/DamagedMidi.h"
#include "support/MidiFileWriter.h"


using namespace quenvar::test;

namespace
{
bool write (const juce::File& folder, const juce::String& name, const juce::MemoryBlock& bytes)
{
    return folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
}

juce::MemoryBlock busy()
{
    MidiFileWriter midi (96);
    const int first = midi.addTrack();
    const int second = midi.addTrack();
    midi.tempo (first, 0, 400000);
    midi.tempo (first, 192, 800000);
    for (int i = 0; i < 6; ++i)
        midi.note (first, i * 48, i * 48 + 40, 1, 60 + i); // note-ons in running status
    midi.controller (second, 10, 2, 64, 127);
    midi.programChange (second, 20, 2, 5);
    midi.add (second, 30, juce::MidiMessage::pitchWheel (2, 9000));
    const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01 };
    midi.add (second, 40, juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)));
    return midi.toBytes (1);
}

juce::MemoryBlock smpte()
{
    auto bytes = damagedMidiBytes (DamagedMidi::wellFormed);
    auto* data = static_cast<uint8_t*> (bytes.getData());
    data[12] = 0xe7; // -25 frames a second
    data[13] = 40; // 40 subframes a frame
    return bytes;
}
} // namespace

int main (int argc, char** argv)
{
    juce::File folder;
    if (const int failed = openSeedFolder (argc, argv, folder))
        return failed;

    bool ok = true;
    for (const auto& damaged : damagedMidiCases())
        if (damaged.kind != DamagedMidi::empty)
            ok = ok && write (folder, juce::String (damaged.name) + ".mid", damagedMidiBytes (damaged.kind));

    auto cut = busy();
    cut.setSize (cut.getSize() - 9);
    ok = ok && write (folder, "busy.mid", busy()) && write (folder, "cut.mid", cut) && write (folder, "smpte.mid", smpte());
    return ok ? 0 : 1;
}
