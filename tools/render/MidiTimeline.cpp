#include "MidiTimeline.h"

#include <algorithm>

namespace quenvar::render
{
namespace
{
bool isPlayable (const juce::MidiMessage& message)
{
    // Meta events (tempo, names, end of track) have done their work once the
    // times are in seconds; SysEx means nothing to the instrument.
    return ! message.isMetaEvent() && ! message.isSysEx();
}
} // namespace

bool readMidiTimeline (const juce::File& file, double sampleRate, MidiTimeline& timeline, juce::String& error)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
    {
        error = "cannot read MIDI file " + file.getFullPathName();
        return false;
    }

    juce::MidiFile midi;
    int fileType = 0;
    if (! midi.readFrom (stream, true, &fileType) || midi.getNumTracks() == 0)
    {
        error = "not a standard MIDI file: " + file.getFullPathName();
        return false;
    }
    if (fileType != 0 && fileType != 1)
    {
        error = "MIDI file type " + juce::String (fileType) + " is not supported (only types 0 and 1): " + file.getFullPathName();
        return false;
    }

    midi.convertTimestampTicksToSeconds();

    timeline.events.clear();
    for (int track = 0; track < midi.getNumTracks(); ++track)
    {
        const auto* sequence = midi.getTrack (track);
        for (const auto* holder : *sequence)
        {
            const auto& message = holder->message;
            if (! isPlayable (message))
                continue;
            const auto seconds = std::max (0.0, message.getTimeStamp());
            timeline.events.push_back ({ (int64_t) std::llround (seconds * sampleRate), message });
        }
    }

    // Stable, so that within one sample a track's note-off still comes before
    // its next note-on, and earlier tracks come first.
    std::stable_sort (timeline.events.begin(), timeline.events.end(),
                      [] (const TimedEvent& a, const TimedEvent& b) { return a.samplePosition < b.samplePosition; });

    timeline.lengthInSamples = timeline.events.empty() ? 0 : timeline.events.back().samplePosition;
    return true;
}
} // namespace quenvar::render
