/*
 * Generates a seeded, reproducible stream of hostile MIDI one block at a time. The random
 * generator is the only source, so a seed replays the same run. Bend positions per channel and the
 * list of held notes carry over between blocks. Each fill adds, in order, a program change, notes,
 * bends and controllers, and sometimes an all-notes-off on all 16 channels or an all-sound-off.
 */
#include "MidiStorm.h"

namespace quenvar::validate
{
namespace
{
// Controllers a player's gear sends in a storm, beside any number at all.
constexpr int usualControllers[] = { 1, 2, 7, 10, 11, 64, 66, 67, 71, 72, 73, 74, 91, 93 };
constexpr int maxNoteOnsPerBlock = 8;
constexpr int maxControllersPerBlock = 24;
} // namespace

// Every wheel starts at centre (8192) with its own step of 64 to 2111.
MidiStorm::MidiStorm (juce::int64 seed) :
    random (seed)
{
    for (size_t c = 0; c < bend.size(); ++c)
    {
        bend[c] = 8192;
        bendStep[c] = 64 + random.nextInt (2048);
    }
}

void MidiStorm::fill (juce::MidiBuffer& midi, int numSamples)
{
    midi.clear();
    addProgramChange (midi, numSamples);
    addNotes (midi, numSamples);
    addBends (midi, numSamples);
    addControllers (midi, numSamples);

    // About one block in 64 sends all-notes-off on all 16 channels; about one in 256 sends
    // all-sound-off on one.
    if (random.nextInt (64) == 0)
        for (int c = 1; c <= 16; ++c)
            midi.addEvent (juce::MidiMessage::allNotesOff (c), position (numSamples));
    if (random.nextInt (256) == 0)
        midi.addEvent (juce::MidiMessage::allSoundOff (channel()), position (numSamples));
}

int MidiStorm::position (int numSamples)
{
    // A block of 0 or 1 samples gets every event at position 0.
    return numSamples > 1 ? random.nextInt (numSamples) : 0;
}

// Channel 1 most of the time (the one-instrument mode plays it), 10 (drums)
// often, any other now and then.
int MidiStorm::channel()
{
    // Picks 0 to 3 give channel 1, pick 4 gives 10, and picks 5 to 7 give any of the 16, which may
    // again be 1 or 10.
    const auto pick = random.nextInt (8);
    return pick < 4 ? 1 : pick == 4 ? 10
                                    : 1 + random.nextInt (16);
}

void MidiStorm::addProgramChange (juce::MidiBuffer& midi, int numSamples)
{
    const auto c = channel();
    const auto at = position (numSamples);
    // One block in four also sends a bank select, both bytes at the same sample as the program
    // change; 0 is listed twice, so it is the most likely bank.
    if (random.nextInt (4) == 0)
    {
        const int banks[] = { 0, 1, 127, 0 };
        midi.addEvent (juce::MidiMessage::controllerEvent (c, 0, banks[random.nextInt (4)]), at);
        midi.addEvent (juce::MidiMessage::controllerEvent (c, 32, random.nextInt (128)), at);
    }
    midi.addEvent (juce::MidiMessage::programChange (c, random.nextInt (128)), at);
}

void MidiStorm::addNotes (juce::MidiBuffer& midi, int numSamples)
{
    // Zero to eight note-ons per block.
    for (int i = random.nextInt (maxNoteOnsPerBlock + 1); --i >= 0;)
    {
        const auto note = (juce::uint8) random.nextInt (128);
        const auto c = channel();
        // Velocity runs 1 to 127, never 0, so each of these is a real note-on.
        midi.addEvent (juce::MidiMessage::noteOn (c, note, (juce::uint8) (1 + random.nextInt (127))), position (numSamples));
        // At most 64 notes are remembered; later ones get no note-off here and end only with an
        // all-off.
        if (numHeld < (int) heldNotes.size())
        {
            heldNotes[(size_t) numHeld] = note;
            heldChannels[(size_t) numHeld] = (juce::uint8) c;
            ++numHeld;
        }
    }

    // Most notes end soon, some a little later, some only with an all-off.
    for (int i = random.nextInt (maxNoteOnsPerBlock + 1); --i >= 0 && numHeld > 0;)
    {
        const auto which = (size_t) random.nextInt (numHeld);
        midi.addEvent (juce::MidiMessage::noteOff (heldChannels[which], heldNotes[which], (juce::uint8) random.nextInt (128)),
                       position (numSamples));
        --numHeld;
        // Removes the ended note by moving the last held one into its slot, which keeps the list
        // packed.
        heldNotes[which] = heldNotes[(size_t) numHeld];
        heldChannels[which] = heldChannels[(size_t) numHeld];
    }
}

// Each channel's wheel sweeps from end to end in steps of its own.
void MidiStorm::addBends (juce::MidiBuffer& midi, int numSamples)
{
    for (int i = random.nextInt (4); --i >= 0;)
    {
        const auto c = channel();
        // channel() returns 1 to 16, so c - 1 indexes the 16 wheels.
        auto& value = bend[(size_t) (c - 1)];
        auto& step = bendStep[(size_t) (c - 1)];
        value += step;
        // The wheel bounces at each end: at 16000 with step 500 it reaches 16500, so it is clamped
        // to 16383 and its step becomes -500.
        if (value > 16383 || value < 0)
        {
            step = -step;
            value = juce::jlimit (0, 16383, value);
        }
        midi.addEvent (juce::MidiMessage::pitchWheel (c, value), position (numSamples));
    }

    // A pitch-bend range (RPN 0) of anything up to 127 semitones.
    if (random.nextInt (16) == 0)
    {
        const auto c = channel();
        const auto at = position (numSamples);
        // Controllers 101 and 100 both at 0 select RPN 0; data entry 6 then carries the semitones
        // (127 half the time) and 38 the cents.
        midi.addEvent (juce::MidiMessage::controllerEvent (c, 101, 0), at);
        midi.addEvent (juce::MidiMessage::controllerEvent (c, 100, 0), at);
        midi.addEvent (juce::MidiMessage::controllerEvent (c, 6, random.nextBool() ? 127 : random.nextInt (128)), at);
        midi.addEvent (juce::MidiMessage::controllerEvent (c, 38, random.nextInt (128)), at);
    }
}

void MidiStorm::addControllers (juce::MidiBuffer& midi, int numSamples)
{
    for (int i = random.nextInt (maxControllersPerBlock + 1); --i >= 0;)
    {
        // A random number stays below 120, leaving out the channel mode controllers.
        const auto number = random.nextInt (3) == 0 ? random.nextInt (120)
                                                    : usualControllers[random.nextInt ((int) std::size (usualControllers))];
        // One value in four is an extreme, 0 or 127, and each of the two is equally likely.
        const auto value = random.nextInt (4) == 0 ? (random.nextBool() ? 0 : 127) : random.nextInt (128);
        midi.addEvent (juce::MidiMessage::controllerEvent (channel(), number, value), position (numSamples));
    }
    if (random.nextInt (32) == 0)
        midi.addEvent (juce::MidiMessage::channelPressureChange (channel(), random.nextInt (128)), position (numSamples));
    if (random.nextInt (32) == 0)
        midi.addEvent (juce::MidiMessage::aftertouchChange (channel(), random.nextInt (128), random.nextInt (128)), position (numSamples));
    // Controller 121, reset all controllers, in about one block in 128.
    if (random.nextInt (128) == 0)
        midi.addEvent (juce::MidiMessage::controllerEvent (channel(), 121, 0), position (numSamples));
}
} // namespace quenvar::validate
