/*
 * Checks splitBlockAtMidi against a fixed table. Each case becomes a MIDI buffer of note-ons, and
 * the split's render and message callbacks append to one log of strings. The log must equal the
 * expected sequence exactly, so both the cut points and the way messages interleave with rendered
 * parts are compared.
 */
#include "voice/MidiBlockSplit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quenvar;

namespace
{
struct SplitCase
{
    const char* what;
    int startSample, numSamples;
    std::vector<int> eventPositions; // event i is a note-on of key i
    std::vector<std::string> expected; // "render <start> <count>", "key <i>"
};

// Key i marks event i, so the log tells which message was taken, even when two messages share a
// sample position.
std::vector<std::string> split (const SplitCase& c)
{
    juce::MidiBuffer midi;
    for (size_t i = 0; i < c.eventPositions.size(); ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, (int) i, 1.0f), c.eventPositions[i]);

    std::vector<std::string> calls;
    splitBlockAtMidi (
        midi, c.startSample, c.numSamples, [&] (int start, int count)
        { calls.push_back ("render " + std::to_string (start) + " " + std::to_string (count)); },
        [&] (const juce::MidiMessage& m)
        { calls.push_back ("key " + std::to_string (m.getNoteNumber())); });
    return calls;
}
} // namespace

// The parts and the order of messages every render has always had: a
// change here changes the sound of every file rendered before it.
TEST (MidiBlockSplit, CutsBlocksAtMessagesAsTheVoicesHaveAlwaysHeardThem)
{
    // The cut rule, worked: with a cut at 10, a message at 41 is 31 samples on and joins the cut
    // at 10, while one at 42 is 32 on and closes a part of 32. With a start of 50, the message at
    // 20 is dropped and the one at 60 ends a first part of 10.
    const SplitCase cases[] = {
        { "no messages: one part", 0, 100, {}, { "render 0 100" } },
        { "a message at the start comes before any sound", 0, 100, { 0 }, { "key 0", "render 0 100" } },
        { "the first message may cut a part of one sample", 0, 100, { 1 }, { "render 0 1", "key 0", "render 1 99" } },
        { "a message mid-block cuts it there", 0, 100, { 10 }, { "render 0 10", "key 0", "render 10 90" } },
        { "a later message within 32 samples of the last cut acts at that cut", 0, 100, { 10, 41 }, { "render 0 10", "key 0", "key 1", "render 10 90" } },
        { "a later message 32 samples after the last cut cuts again", 0, 100, { 10, 42 }, { "render 0 10", "key 0", "render 10 32", "key 1", "render 42 58" } },
        { "messages at one sample keep their order", 0, 100, { 50, 50 }, { "render 0 50", "key 0", "key 1", "render 50 50" } },
        { "a block of no samples still takes its messages", 0, 0, { 0, 0 }, { "key 0", "key 1" } },
        { "a message before a later start is passed over", 50, 50, { 20, 60 }, { "render 50 10", "key 1", "render 60 40" } },
        { "a message past the end is taken after the block, then again with those after it", 0, 100, { 100, 120 }, { "render 0 100", "key 0", "key 0", "key 1" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (split (c), c.expected) << c.what;
}
