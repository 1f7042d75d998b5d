#include "RenderToolRig.h"

#include "measure/SoundMeasure.h"
#include "support/MidiFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenvar::test;
using namespace quenvar::measure;

// Sequencers write a program change on the tick of the first note it is
// meant for. These render small files through the tool and measure every
// note: it starts within one block of its time, at its key's pitch, and at the
// level of the instrument chosen just before it.

namespace
{
constexpr int rate = 48000;
constexpr int blockSize = 512;

// At 120 beats a minute (the default tempo) and 24000 ticks a beat, one tick
// is one sample at 48 kHz: a file can put an event on any sample, such as the
// last or first sample of a block.
constexpr int ticksPerBeat = 24000;

// Instruments told apart by level, 6 dB from each other.
enum Preset
{
    base, // selected when the bank loads
    strings,
    choir,
    brass,
    kit,
};

const std::vector<SinePreset> presets = {
    { "Base", 0, 0, 0 },
    { "Strings", 0, 48, 60 },
    { "Choir", 0, 52, 120 },
    { "Brass", 0, 56, 180 },
    { "Kit", 128, 0, 240 }, // bank select 0 (MSB) = 1
};

struct Note
{
    int on = 0, off = 0; // samples
    int key = 60;
    Preset heardAs = base;
};

// A MIDI file, and what each of its notes should sound like.
struct Score
{
    MidiFileWriter midi { ticksPerBeat };
    std::vector<Note> notes;
    int type = 0;

    Score() { midi.addTrack(); }

    void play (int track, int on, int off, int key, Preset heardAs, int channel = 1)
    {
        midi.note (track, on, off, channel, key, 127);
        notes.push_back ({ on, off, key, heardAs });
    }

    void chord (int on, int off, std::initializer_list<int> keys, Preset heardAs)
    {
        for (const int key : keys)
            play (0, on, off, key, heardAs);
    }
};

Score onTickZero()
{
    Score s;
    s.midi.programChange (0, 0, 1, 48);
    s.play (0, 0, 24000, 60, strings);
    return s;
}

// Tick 192 of a file with 480 ticks a beat.
Score onALaterTick()
{
    Score s;
    s.play (0, 0, 4800, 67, base);
    s.midi.programChange (0, 9600, 1, 48);
    s.play (0, 9600, 33600, 60, strings);
    return s;
}

Score onTheLastSampleOfABlock()
{
    Score s;
    s.midi.programChange (0, blockSize - 1, 1, 52);
    s.play (0, blockSize - 1, 24000, 62, choir);
    return s;
}

Score onTheFirstSampleOfABlock()
{
    Score s;
    s.midi.programChange (0, 50 * blockSize, 1, 52);
    s.play (0, 50 * blockSize, 50 * blockSize + 24000, 62, choir);
    return s;
}

Score chainOfChords()
{
    Score s;
    const struct
    {
        int program;
        Preset heardAs;
        std::initializer_list<int> keys;
    } steps[] = {
        { 48, strings, { 60, 64, 67 } },
        { 52, choir, { 62, 65, 69 } },
        { 56, brass, { 64, 67, 71 } },
        { 48, strings, { 55, 60, 64 } },
    };
    int on = 0;
    for (const auto& step : steps)
    {
        s.midi.programChange (0, on, 1, step.program);
        s.chord (on, on + 24000, step.keys, step.heardAs);
        on += 36000;
    }
    return s;
}

Score twoProgramChangesOnOneTick()
{
    Score s;
    s.midi.programChange (0, 9600, 1, 52);
    s.midi.programChange (0, 9600, 1, 48);
    s.play (0, 9600, 33600, 60, strings);
    return s;
}

// What stands before the program change in the file keeps the instrument it
// had, even on the same tick.
Score noteJustBeforeTheProgramChange()
{
    Score s;
    s.play (0, 9600, 33600, 60, base);
    s.midi.programChange (0, 9600, 1, 48);
    s.play (0, 9600, 33600, 67, strings);
    return s;
}

Score bankSelectOnTheNotesTick()
{
    Score s;
    s.midi.controller (0, 9600, 1, 0, 1);
    s.midi.programChange (0, 9600, 1, 0);
    s.play (0, 9600, 33600, 60, kit);
    s.midi.controller (0, 48000, 1, 0, 0);
    s.midi.programChange (0, 48000, 1, 52);
    s.play (0, 48000, 72000, 62, choir);
    return s;
}

// Seven tracks, each setting one channel's program at time 0.
Score sevenProgramTracks()
{
    Score s;
    s.type = 1;
    s.midi.tempo (0, 0, 500000);
    const int programs[] = { 56, 52, 0, 56, 52, 0, 48 };
    for (int channel = 1; channel <= 7; ++channel)
        s.midi.programChange (s.midi.addTrack(), 0, channel, programs[channel - 1]);
    return s;
}

// Seven tracks each set one channel's program at time 0, and an eighth plays
// later (and once at time 0). One instrument plays every channel, so the last
// program change in the file's order chooses it.
Score sevenTracksSetProgramsAtTimeZero()
{
    auto s = sevenProgramTracks();
    const int notes = s.midi.addTrack();
    s.play (notes, 0, 24000, 60, strings, 1);
    s.play (notes, 36000, 60000, 64, strings, 2);
    s.play (notes, 72000, 96000, 67, strings, 7);
    return s;
}

// The program change and its note stand on different tracks of a type 1 file.
Score programChangeAndNoteOnDifferentTracks()
{
    Score s;
    s.type = 1;
    const int programs = s.midi.addTrack();
    const int notes = s.midi.addTrack();
    s.play (notes, 0, 4800, 64, base);
    s.midi.programChange (programs, 9600, 1, 52);
    s.play (notes, 9600, 33600, 60, choir);
    return s;
}

// When the tone at `frequency` first reaches half of `level`, from windows of
// 2048 samples every 32 samples, each taken at its centre (silence before the
// first sample); -1 if it never does between `from` and `to`.
int toneOnset (const float* samples, int length, double frequency, double level, int from, int to)
{
    constexpr int window = 2048;
    std::vector<float> range ((size_t) (to - from + window), 0.0f);
    for (int i = 0; i < (int) range.size(); ++i)
        if (const int at = from - window / 2 + i; at >= 0 && at < length)
            range[(size_t) i] = samples[at];

    for (int centre = from; centre <= to; centre += 32)
        if (toneAmplitude (range.data() + (centre - from), window, frequency, rate) >= 0.5 * level)
            return centre;
    return -1;
}

// The pitch of the strongest tone within half a semitone of `frequency`, in
// cents from it.
double centsOffStrongestTone (const float* samples, int length, double frequency)
{
    int bestCents = 0;
    double strongest = -1.0;
    for (int cents = -50; cents <= 50; ++cents)
    {
        const double amplitude = toneAmplitude (samples, length, frequency * std::pow (2.0, cents / 1200.0), rate);
        if (amplitude > strongest)
        {
            strongest = amplitude;
            bestCents = cents;
        }
    }
    return bestCents;
}

void expectNotesAsScored (const float* left, int length, const std::vector<Note>& notes)
{
    for (const auto& note : notes)
    {
        SCOPED_TRACE (testing::Message() << "key " << note.key << " at sample " << note.on);
        const double frequency = keyFrequency (note.key);
        const double level = sinePresetLevel (presets[(size_t) note.heardAs]);

        // Searched from two blocks ahead: a note already sounding there is
        // reported as starting there, too early.
        const int onset = toneOnset (left, length, frequency, level, note.on - 2 * blockSize, note.off);
        EXPECT_NEAR (onset, note.on, blockSize) << "the note does not start at its time";

        // The steady part: from 50 ms in to the note-off, at most half a second.
        const int from = note.on + rate / 20;
        const int count = std::min (note.off, note.on + rate / 2) - from;
        ASSERT_LE (from + count, length);
        EXPECT_NEAR (centsOffStrongestTone (left + from, count, frequency), 0.0, 5.0) << "pitch";
        EXPECT_NEAR (toneAmplitude (left + from, count, frequency, rate) / level, 1.0, 0.15)
            << "level of " << presets[(size_t) note.heardAs].name << " expected";
    }
}

const std::vector<juce::String> renderArguments = { "--rate", "48000", "--block", "512", "--reverb-mix", "0", "--gain", "0", "--bits", "32f", "--tail", "0.3" };

// The same seven tracks played in parts: each channel plays the program its
// own track set; channel 10, with no program of its own, the kit.
Score sevenTracksInParts()
{
    auto s = sevenProgramTracks();
    const int notes = s.midi.addTrack();
    s.play (notes, 0, 24000, 60, brass, 1);
    s.play (notes, 36000, 60000, 64, choir, 2);
    s.play (notes, 72000, 96000, 67, strings, 7);
    s.play (notes, 108000, 132000, 62, kit, 10);
    return s;
}

juce::File renderScore (const Score& score, const juce::File& bank, const juce::File& work, const juce::String& mode)
{
    EXPECT_TRUE (score.midi.writeTo (work.getChildFile ("in.mid"), score.type));
    juce::StringArray args { bank.getFullPathName(), "in.mid", "out.wav" };
    if (mode.isNotEmpty())
        args.add (mode);
    for (const auto& argument : renderArguments)
        args.add (argument);
    const auto result = runRender (args, work);
    EXPECT_EQ (result.exitCode, 0) << result.errors;
    return work.getChildFile ("out.wav");
}
} // namespace

TEST_F (RenderTool, NotesSharingATickWithAProgramChangePlayAtTheirTimeWithTheNewInstrument)
{
    const auto bank = writeSineBank (work, presets);

    const struct
    {
        const char* name;
        Score (*score)();
    } cases[] = {
        { "program change and note on tick 0", onTickZero },
        { "program change and note on a later tick", onALaterTick },
        { "on the last sample of a block", onTheLastSampleOfABlock },
        { "on the first sample of a block", onTheFirstSampleOfABlock },
        { "a chain of program changes, each on the tick of its chord", chainOfChords },
        { "two program changes on one tick, then a note", twoProgramChangesOnOneTick },
        { "a note just before the program change on its tick", noteJustBeforeTheProgramChange },
        { "bank select and program change on the note's tick", bankSelectOnTheNotesTick },
        { "type 1: seven tracks set programs at time 0", sevenTracksSetProgramsAtTimeZero },
        { "type 1: program change and note on different tracks", programChangeAndNoteOnDifferentTracks },
    };

    // One instrument for every channel: its bank select counts both
    // controllers, as the plug-in's has always done.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto score = c.score();
        Wav wav;
        ASSERT_TRUE (readWav (renderScore (score, bank, work, "--one-instrument"), wav));
        expectNotesAsScored (wav.audio.getReadPointer (0), wav.audio.getNumSamples(), score.notes);
    }
}

// By default the tool plays a file's channels as parts.
TEST_F (RenderTool, PlaysEachChannelWithItsOwnProgramByDefault)
{
    const auto bank = writeSineBank (work, presets);
    const auto score = sevenTracksInParts();
    Wav wav;
    ASSERT_TRUE (readWav (renderScore (score, bank, work, {}), wav));
    expectNotesAsScored (wav.audio.getReadPointer (0), wav.audio.getNumSamples(), score.notes);
}

// The tool waits for the SFZ loader to build the instrument a program change
// chooses; the notes on the program change's own tick must still find it.
TEST_F (RenderTool, WaitsForTheSfzInstrumentAProgramChangeChoosesBeforeTheNotesOnItsTick)
{
    // The same sine, told apart by pitch: key 69 plays 480, 960 and 1920 Hz.
    const auto folder = writeSfzSineBank (work.getChildFile ("SfzBank"), { { "A", 69 }, { "B", 57 }, { "C", 45 } });
    ASSERT_TRUE (folder.isDirectory());

    MidiFileWriter midi (ticksPerBeat);
    const int track = midi.addTrack();
    midi.programChange (track, 0, 1, 2);
    midi.note (track, 0, 24000, 1, 69);
    midi.programChange (track, 36000, 1, 1);
    midi.note (track, 36000, 60000, 1, 69);
    ASSERT_TRUE (midi.writeTo (work.getChildFile ("sfz.mid"), 0));

    const auto result = runRender ({ folder.getFullPathName(), "sfz.mid", "sfz.wav", "--reverb-mix", "0", "--tail", "0" }, work);
    ASSERT_EQ (result.exitCode, 0) << result.errors;
    Wav out;
    ASSERT_TRUE (readWav (work.getChildFile ("sfz.wav"), out));
    const auto* left = out.audio.getReadPointer (0);
    const int length = out.audio.getNumSamples();

    EXPECT_LT (firstSampleAbove (left, length, 1.0e-3f), 64);
    EXPECT_NEAR (fundamentalFrequency (left + 4800, 12000, rate), 1920.0, 4.0);
    ASSERT_GT (length, 48000);
    EXPECT_NEAR (firstSampleAbove (left + 30000, length - 30000, 1.0e-3f) + 30000, 36000, 64);
    EXPECT_NEAR (fundamentalFrequency (left + 40800, 12000, rate), 960.0, 2.0);
}
