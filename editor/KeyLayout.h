#pragma once

#include <juce_core/juce_core.h>

namespace quenvar
{
// The computer keyboard as a piano: white keys A S D F G H J K L, black keys
// W E T Y U O P above them.
constexpr int lowestKeyboardOctave = 1;
constexpr int highestKeyboardOctave = 7;
constexpr int startKeyboardOctave = 4;

// The semitone offset of a typed character (either case) in the layout, or -1.
int keyLayoutOffset (juce::juce_wchar character);

// The MIDI note a layout offset plays at an octave, clamped to 0..127.
int keyLayoutNote (int offset, int octave);
} // namespace quenvar
