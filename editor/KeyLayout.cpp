/*
 * Maps typed letters to semitones, and semitones to MIDI notes, for the editor's computer-keyboard
 * piano.
 */
#include "KeyLayout.h"

namespace quenvar
{
int keyLayoutOffset (juce::juce_wchar character)
{
    static constexpr char layout[] = "awsedftgyhujkolp";
    const auto lower = juce::CharacterFunctions::toLowerCase (character);
    for (int offset = 0; layout[offset] != 0; ++offset)
        if (lower == (juce::juce_wchar) layout[offset])
            return offset;
    return -1;
}

int keyLayoutNote (int offset, int octave)
{
    // Offset 0 at octave 4 gives 0 + 48 + 12 = 60.
    return juce::jlimit (0, 127, offset + 12 * octave + 12);
}
} // namespace quenvar
