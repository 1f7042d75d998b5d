#include "MidiTimeline.h"

#include "MidiFraming.h"

#include <algorithm>
#include <cmath>

namespace quenvar::render
{
namespace
{
// juce::MidiFile's own limit on what it reads of a stream.
constexpr size_t maxSensibleMidiFileSize = 200 * 1024 * 1024;
// Far past any render, and still exact as a double and safe to round.
constexpr double maxSamplePosition = 9007199254740992.0; // 2^53

bool isPlayable (const juce::MidiMessage& message, SysExEvents sysEx)
{
    // Meta events (tempo, names, end of track) have done their work once the
    // times are in seconds.
    return ! message.isMetaEvent() && (sysEx == SysExEvents::kept || ! message.isSysEx());
}

bool readWithJuce (const void* data, size_t size, juce::MidiFile& midi, int& fileType)
{
    juce::MemoryInputStream stream (data, size, false);
    return midi.readFrom (stream, true, &fileType) && midi.getNumTracks() > 0;
}

// A time format of no ticks a quarter note, or no frames or subframes a
// second, leaves every time infinite.
bool hasTimeDivision (short timeFormat)
{
    if (timeFormat < 0)
        return (timeFormat >> 8) != 0 && (timeFormat & 0xff) != 0;
    return (timeFormat & 0x7fff) != 0;
}

bool readMidiFile (const void* data, size_t size, juce::MidiFile& midi, int& fileType, std::vector<MidiReadNote>& notes)
{
    if (readWithJuce (data, size, midi, fileType))
        return true;

    juce::MemoryBlock clean;
    return rewriteMidiFraming (static_cast<const uint8_t*> (data), size, clean, notes)
           && readWithJuce (clean.getData(), clean.getSize(), midi, fileType);
}

// A type 2 file's tracks are independent patterns: each starts where the
// one before it ended, as TiMidity plays them (FluidSynth 2.3 plays them
// together, as if type 1, which stacks patterns meant to follow each other). A track's tempo
// changes keep their place in it, and the last one holds on into the next.
juce::MidiFile tracksInTurn (const juce::MidiFile& midi)
{
    juce::MidiFile inTurn;
    inTurn.setTicksPerQuarterNote (midi.getTimeFormat()); // the raw format, SMPTE too
    double start = 0.0;
    for (int track = 0; track < midi.getNumTracks(); ++track)
    {
        juce::MidiMessageSequence sequence (*midi.getTrack (track));
        sequence.addTimeToMessages (start);
        start += midi.getTrack (track)->getEndTime();
        inTurn.addTrack (sequence);
    }
    return inTurn;
}

void collectEvents (const juce::MidiFile& midi, double sampleRate, MidiTimeline& timeline, SysExEvents sysEx)
{
    timeline.events.clear();
    for (int track = 0; track < midi.getNumTracks(); ++track)
    {
        const auto* sequence = midi.getTrack (track);
        for (const auto* holder : *sequence)
        {
            const auto& message = holder->message;
            if (! isPlayable (message, sysEx))
                continue;
            const auto seconds = std::max (0.0, message.getTimeStamp());
            const auto position = std::min (seconds * sampleRate, maxSamplePosition);
            timeline.events.push_back ({ (int64_t) std::llround (position), message });
        }
    }

    // Stable, so that within one sample a track's note-off still comes before
    // its next note-on, and earlier tracks come first.
    std::stable_sort (timeline.events.begin(), timeline.events.end(),
                      [] (const TimedEvent& a, const TimedEvent& b) { return a.samplePosition < b.samplePosition; });

    timeline.lengthInSamples = timeline.events.empty() ? 0 : timeline.events.back().samplePosition;
}
} // namespace

bool readMidiTimeline (const void* data, size_t size, double sampleRate, MidiTimeline& timeline, std::vector<MidiReadNote>& notes,
                       SysExEvents sysEx)
{
    juce::MidiFile midi;
    int fileType = 0;
    if (! readMidiFile (data, size, midi, fileType, notes) || ! hasTimeDivision (midi.getTimeFormat()))
        return false;

    if (fileType == 2)
    {
        notes.push_back ({ MidiReadNoteKind::typeTwoInSequence, 0, (size_t) midi.getNumTracks(), 0 });
        midi = tracksInTurn (midi);
    }
    midi.convertTimestampTicksToSeconds();
    collectEvents (midi, sampleRate, timeline, sysEx);
    return true;
}

MidiReadError readMidiTimeline (const juce::File& file, double sampleRate, MidiTimeline& timeline, std::vector<MidiReadNote>& notes,
                                SysExEvents sysEx)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return MidiReadError::cannotOpen;

    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, (ssize_t) maxSensibleMidiFileSize);
    return readMidiTimeline (bytes.getData(), bytes.getSize(), sampleRate, timeline, notes, sysEx) ? MidiReadError::none : MidiReadError::notMidi;
}
} // namespace quenvar::render
