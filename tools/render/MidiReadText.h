#pragma once

#include "midifile/MidiTimeline.h"

namespace quenvar::render
{
// The tool's one-line English texts for what the MIDI reader reports.
juce::String midiReadErrorText (MidiReadError error, const juce::File& file);
juce::String midiReadNoteText (const MidiReadNote& note);
} // namespace quenvar::render
