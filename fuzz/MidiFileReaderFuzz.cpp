// Hostile input for velmora-render's MIDI file reader, whole file bytes in:
// no input may crash, hang or leak, and every timeline it yields is one the
// renderer can walk: events in time order at finite, non-negative sample
// positions, only messages the instrument plays, and a length that is the
// last event's position. What it reports having put right points into the
// file it was given.
#include "midifile/MidiTimeline.h"

#include <cstdlib>

namespace
{
constexpr double sampleRate = 48000.0;

void require (bool condition)
{
    if (! condition)
        std::abort();
}

void checkTimeline (const quenvar::render::MidiTimeline& timeline)
{
    int64_t last = 0;
    for (const auto& event : timeline.events)
    {
        require (event.samplePosition >= last);
        last = event.samplePosition;
        require (! event.message.isMetaEvent() && ! event.message.isSysEx());
    }
    require (timeline.lengthInSamples == last);
    // 2^53: the reader's bound, far past any render.
    require (last <= (int64_t) 1 << 53);
}

void checkNotes (const std::vector<quenvar::render::MidiReadNote>& notes, size_t size)
{
    using Kind = quenvar::render::MidiReadNoteKind;
    for (const auto& note : notes)
    {
        require (note.track >= 0);
        if (note.kind == Kind::skippedChunk || note.kind == Kind::trailingBytes || note.kind == Kind::trackPastEndOfFile || note.kind == Kind::trackLongerThanStated)
            require (note.offset < size);
        if (note.kind == Kind::trailingBytes)
            require (note.count > 0 && note.offset + note.count == size);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    quenvar::render::MidiTimeline timeline;
    std::vector<quenvar::render::MidiReadNote> notes;
    if (quenvar::render::readMidiTimeline (data, size, sampleRate, timeline, notes))
        checkTimeline (timeline);
    checkNotes (notes, size);
    return 0;
}
