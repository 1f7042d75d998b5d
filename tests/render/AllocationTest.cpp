// Counts heap allocations made by the thread that renders, while it renders.
// This program replaces the global allocation functions for that purpose;
// they count only while a RenderingThreadAllocations scope is open on the
// calling thread, so other threads and the test's own set-up do not count.

#include "RenderRig.h"
#include "SfzRig.h"
#include "banks/stream/SampleStreamCache.h"
#include "support/ForcedStreaming.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool countingHere = false;
std::atomic<int> allocationsSeen { 0 };

[[maybe_unused]] void noteAllocation() noexcept
{
    if (countingHere)
        allocationsSeen.fetch_add (1, std::memory_order_relaxed);
}

struct RenderingThreadAllocations
{
    RenderingThreadAllocations()
    {
        allocationsSeen = 0;
        countingHere = true;
    }
    ~RenderingThreadAllocations() { countingHere = false; }
    int count() const { return allocationsSeen.load(); }
};
} // namespace

// The sanitizers bring allocation functions of their own; with them the
// count is not taken (the sanitizer builds check memory use instead).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMORA_COUNTS_ALLOCATIONS 0
#else
#define VELMORA_COUNTS_ALLOCATIONS 1

// JUCE's containers allocate through malloc and realloc rather than new, so
// the C allocation functions are wrapped as well (glibc's own entry points
// stay reachable under their __libc_ names).
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);

    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* block, size_t size)
    {
        noteAllocation();
        return __libc_realloc (block, size);
    }
}

void* operator new (size_t size)
{
    noteAllocation();
    if (void* block = __libc_malloc (size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void* operator new[] (size_t size)
{
    return operator new (size);
}

void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new[] (size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}

void operator delete (void* block) noexcept { std::free (block); }
void operator delete[] (void* block) noexcept { std::free (block); }
void operator delete (void* block, size_t) noexcept { std::free (block); }
void operator delete[] (void* block, size_t) noexcept { std::free (block); }
void operator delete (void* block, const std::nothrow_t&) noexcept { std::free (block); }
void operator delete[] (void* block, const std::nothrow_t&) noexcept { std::free (block); }
#endif

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

TEST (Allocations, CounterSeesAllocationsOnTheCountingThreadOnly)
{
    if (! VELMORA_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "allocations are not counted under a sanitizer";
    RenderingThreadAllocations scope;
    juce::Array<int> grown;
    grown.add (1);
    juce::String text ("a text long enough to need its own storage");
    EXPECT_GE (scope.count(), 2);
}

namespace
{
// Notes, controllers, pedals, program changes and the on-screen keyboard
// over 400 blocks, counting the allocations of every processBlock; in parts
// mode also the system resets, a rhythm part, reverb sends, mutes and solos,
// counting the instrument's blocks: the processor hands every message to
// JUCE's keyboard state, which makes a juce::MidiMessage of it, allocated
// for a system exclusive message longer than a pointer.
void renderWithoutAllocating (Interpolation interpolation, bool parts = false)
{
    RenderRig rig (2, interpolation);
    // The whole output path as it ships, the limiter acting on the chords.
    rig.processor.setLimiterOn (true);
    loadBankFile (rig.processor, sineInstruments ({ { "A", 0, 0 }, { "B", 0, 1 }, { "C", 5, 0 }, { "Kit", 128, 0 } }));
    rig.processor.setPartsMode (parts);
    const uint8_t xgSystemOn[] = { 0xf0, 0x43, 0x10, 0x4c, 0x00, 0x00, 0x7e, 0x00, 0xf7 };
    const uint8_t rhythmPartThree[] = { 0xf0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x13, 0x15, 0x01, 0x17, 0xf7 };

    ChangeCounter changes (rig.processor);

    juce::AudioBuffer<float> buffer (2, RenderRig::blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (16384);

    using M = juce::MidiMessage;
    int total = 0;

    for (int blockIndex = 0; blockIndex < 400; ++blockIndex)
    {
        midi.clear();
        const int phase = blockIndex % 8;

        if (phase == 0) // nearly all voices at once
            for (int n = 0; n < 60; ++n)
                midi.addEvent (M::noteOn (1 + n % 16, 30 + n, (juce::uint8) (40 + n)), n * 6);
        if (phase == 1)
        {
            midi.addEvent (M::controllerEvent (2, 0, 0), 3);
            midi.addEvent (M::controllerEvent (2, 32, 5), 4);
            midi.addEvent (M::programChange (2, (blockIndex / 8) % 3), 5);
            midi.addEvent (M::pitchWheel (1, (blockIndex * 997) % 16384), 100);
        }
        if (phase == 2)
            midi.addEvent (M::controllerEvent (1, 64, 127), 0); // sustain pedal down
        if (phase == 3)
            for (int n = 0; n < 60; ++n)
                midi.addEvent (M::noteOff (1 + n % 16, 30 + n), n * 6);
        if (phase == 4)
        {
            midi.addEvent (M::controllerEvent (1, 64, 0), 10); // and up: held notes release
            midi.addEvent (M::programChange (1, 7), 20); // selects nothing
        }
        if (phase == 5)
            rig.processor.getKeyboardState().noteOn (1, 72, 0.8f); // from the message thread
        if (phase == 5 && parts)
        {
            rig.processor.setPartMuted (2, blockIndex % 16 == 5);
            rig.processor.setPartSolo (4, blockIndex % 32 == 5);
            midi.addEvent (M::controllerEvent (1, 91, blockIndex % 128), 30);
            midi.addEvent (M (rhythmPartThree, (int) sizeof (rhythmPartThree)), 40);
        }
        if (phase == 6 && parts && blockIndex % 16 == 6)
            midi.addEvent (M (xgSystemOn, (int) sizeof (xgSystemOn)), 50);
        if (phase == 7)
        {
            rig.processor.getKeyboardState().noteOff (1, 72, 0.0f);
            midi.addEvent (M::allNotesOff (1), 200);
        }

        {
            RenderingThreadAllocations scope;
            if (parts)
                rig.processor.getInstrument().process (buffer, midi);
            else
                rig.processor.processBlock (buffer, midi);
            total += scope.count();
        }

        // The message thread delivers what was posted between blocks, as in
        // the application, so nothing stays queued from one block to the next.
        runMessageLoop (0);
    }

    EXPECT_EQ (total, 0);
    EXPECT_GT (rig.processor.getInstrument().getSamplesLimited(), 0) << "the limiter should have acted";
    runMessageLoop (100);
    if (! parts)
    {
        EXPECT_GT (changes.calls, 0) << "the program changes still reached the listener";
    }
    EXPECT_TRUE (allFinite (buffer));
}
} // namespace

// With every way of reading the recordings.
TEST (Allocations, RenderingAllocatesNothing)
{
    if (! VELMORA_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "allocations are not counted under a sanitizer";
    for (const auto interpolation : { Interpolation::linear, Interpolation::cubic, Interpolation::sinc })
    {
        SCOPED_TRACE ((int) interpolation);
        renderWithoutAllocating (interpolation);
    }
}

TEST (Allocations, RenderingPartsAllocatesNothing)
{
    if (! VELMORA_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "allocations are not counted under a sanitizer";
    renderWithoutAllocating (Interpolation::linear, true);
}

namespace
{
// Every key plays a stereo pair whose channels hold the same constant, panned
// hard apart: while both sides of every note sound, left equals right.
juce::File stereoConstantPair()
{
    Sf2Writer sf2;
    const int left = sf2.addStereoSample (constantTable (4800, 0.05f), constantTable (4800, 0.05f), 44100, 60, 0, 4800);
    auto leftZone = loopedZone (left, 1.0f, 100);
    leftZone.push_back (Sf2Writer::gen (sf2::pan, -500));
    auto rightZone = loopedZone (left + 1, 1.0f, 100);
    rightZone.push_back (Sf2Writer::gen (sf2::pan, 500));
    sf2.addPreset ("Stereo", 0, 0, { { Sf2Writer::instrument (sf2.addInstrument ("Stereo", { leftZone, rightZone })) } });
    return writeBank (sf2, "stereo-constant");
}
} // namespace

TEST (Allocations, TakingVoicesFromStereoNotesAllocatesNothingAndKeepsPairsWhole)
{
    if (! VELMORA_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "allocations are not counted under a sanitizer";
    RenderRig rig;
    rig.setParameter ("reverbMix", 0.0f); // the reverb's two sides differ
    loadBankFile (rig.processor, stereoConstantPair());
    rig.blocks (10); // the output stages settle

    juce::AudioBuffer<float> buffer (2, RenderRig::blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (16384);
    int total = 0;
    float loudest = 0.0f;
    int unequal = 0;

    // 100 stereo notes over a few blocks, 20 held at a time at most while
    // older ones are released or still held: 200 voices asked of 64.
    for (int blockIndex = 0; blockIndex < 40; ++blockIndex)
    {
        midi.clear();
        if (blockIndex < 10)
            for (int n = 0; n < 10; ++n)
                midi.addEvent (juce::MidiMessage::noteOn (1, 20 + blockIndex * 10 + n, (juce::uint8) 100), n * 40);
        if (blockIndex >= 2 && blockIndex < 12)
            for (int n = 0; n < 10; ++n)
                midi.addEvent (juce::MidiMessage::noteOff (1, 20 + (blockIndex - 2) * 10 + n), n * 40 + 20);

        {
            RenderingThreadAllocations scope;
            rig.processor.processBlock (buffer, midi);
            total += scope.count();
        }

        loudest = std::max ({ loudest, peak (buffer.getReadPointer (0), buffer.getNumSamples()), peak (buffer.getReadPointer (1), buffer.getNumSamples()) });
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            unequal += buffer.getSample (0, i) != buffer.getSample (1, i) ? 1 : 0;

        if (blockIndex == 9)
        {
            EXPECT_EQ (rig.processor.getVoicePool().activeVoiceCount(), 64);
        }
    }

    EXPECT_EQ (total, 0);
    EXPECT_EQ (unequal, 0) << "samples where a note sounded on one side only";
    EXPECT_LT (loudest, 1.0f);
    EXPECT_TRUE (allFinite (buffer));
}

// An SFZ instrument using every rule the pool keeps for it: round robins,
// random ranges, keyswitches, release triggers held by the pedal, choke
// groups, polyphony limits, random level, pitch, offset and delay.
TEST (Allocations, PlayingSfzRulesAllocatesNothing)
{
    if (! VELMORA_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "allocations are not counted under a sanitizer";
    SfzRig sfz;
    sfz.tone ("a", 220);
    sfz.tone ("r", 660, false, 0.2);
    sfz.load ("<global> loop_mode=loop_continuous ampeg_release=0.05 sw_default=c1\n"
              "<group> sw_last=c1 seq_length=2 group=1 off_by=2 polyphony=8 amp_random=3 pitch_random=20\n"
              "<region> sample=a.wav seq_position=1 lorand=0 hirand=0.5 offset_random=100\n"
              "<region> sample=a.wav seq_position=2 delay_random=0.01 xfin_lovel=0 xfin_hivel=64\n"
              "<group> sw_last=d1 group=2 note_polyphony=1 amp_velcurve_64=0.3\n"
              "<region> sample=a.wav lokey=40 hikey=90 ampeg_attackcc1=0.5\n"
              "<group> trigger=release rt_decay=3 loop_mode=one_shot\n"
              "<region> sample=r.wav\n");

    juce::AudioBuffer<float> buffer (1, RenderRig::blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (16384);
    using M = juce::MidiMessage;
    int total = 0;
    float loudest = 0.0f;
    for (int blockIndex = 0; blockIndex < 200; ++blockIndex)
    {
        midi.clear();
        const int phase = blockIndex % 6;
        if (phase == 0)
        {
            midi.addEvent (M::noteOn (1, blockIndex % 12 == 0 ? 24 : 26, (juce::uint8) 100), 0);
            for (int n = 0; n < 30; ++n)
                midi.addEvent (M::noteOn (1, 45 + n, (juce::uint8) (30 + 3 * n)), 10 + n * 8);
        }
        if (phase == 1)
            midi.addEvent (M::controllerEvent (1, 64, 127), 0);
        if (phase == 2)
            for (int n = 0; n < 30; ++n)
                midi.addEvent (M::noteOff (1, 45 + n), n * 8);
        if (phase == 4)
            midi.addEvent (M::controllerEvent (1, 64, 0), 30);

        {
            RenderingThreadAllocations scope;
            sfz.rig.processor.processBlock (buffer, midi);
            total += scope.count();
        }
        loudest = std::max (loudest, peak (buffer.getReadPointer (0), buffer.getNumSamples()));
        runMessageLoop (0);
    }

    EXPECT_EQ (total, 0);
    EXPECT_GT (loudest, 0.1f) << "the instrument played";
    EXPECT_TRUE (allFinite (buffer));
}

// Notes on streamed recordings: each asks for its body, reads what has
// come, runs short and resumes, and lets go at its end, all without
// allocating (the body is allocated and read on the streaming thread).
TEST (Allocations, PlayingStreamedRecordingsAllocatesNothing)
{
    if (! VELMORA_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "allocations are not counted under a sanitizer";
    SfzRig sfz;
    sfz.rig.processor.setNonRealtime (false); // live: notes never wait
    const ForcedStreaming streaming (0.02);
    SampleStreamCache::instance().setReadDelayMicroseconds (20000);
    sfz.tone ("long", 220, false, 4.0);
    sfz.tone ("looped", 330, true, 2.0);
    sfz.load ("<region> sample=long.wav lokey=40 hikey=64 ampeg_release=0.05\n"
              "<region> sample=looped.wav lokey=65 hikey=90 loop_mode=loop_continuous\n");

    juce::AudioBuffer<float> buffer (1, RenderRig::blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    using M = juce::MidiMessage;
    int total = 0;
    float loudest = 0.0f;
    for (int blockIndex = 0; blockIndex < 300; ++blockIndex)
    {
        midi.clear();
        if (blockIndex % 20 == 0)
            for (int n = 0; n < 8; ++n)
                midi.addEvent (M::noteOn (1, 48 + 4 * n, (juce::uint8) 100), n * 16);
        if (blockIndex % 20 == 12)
            for (int n = 0; n < 8; ++n)
                midi.addEvent (M::noteOff (1, 48 + 4 * n), n * 16);

        {
            RenderingThreadAllocations scope;
            sfz.rig.processor.processBlock (buffer, midi);
            total += scope.count();
        }
        loudest = std::max (loudest, peak (buffer.getReadPointer (0), buffer.getNumSamples()));
        runMessageLoop (0);
    }

    EXPECT_EQ (total, 0);
    EXPECT_GT (loudest, 0.1f) << "the instrument played";
    EXPECT_GT (sfz.rig.processor.getVoicePool().underrunCount(), 0u) << "the slow disk left notes short";
    EXPECT_TRUE (allFinite (buffer));
}
