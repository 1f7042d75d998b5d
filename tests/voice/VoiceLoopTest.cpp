/*
 * These tests check how a region's loop mode and loop points decide when a voice's sound ends.
 * Modes 0 and 2, and odd modes without loop points, play the 4800-frame window once and stop even
 * while held. Odd modes loop through the hold and the release. Mode 3 loops while held, then runs
 * out to the window end. Each case builds a sine window with loop points at 1000 and 3000 and
 * reads the last audible sample and the active voice count.
 */
#include "measure/SoundMeasure.h"
#include "VoiceRig.h"

#include <gtest/gtest.h>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
// A 0.1 s sine window (480 Hz, recorded at the rig's rate so one frame is one
// output sample at the root key) with loop points inside it.
constexpr int windowFrames = 4800;
// The loop 1000..3000 spans 20 whole 100-frame periods of the sine, so the jump back is seamless.
constexpr int loopStartFrame = 1000;
constexpr int loopEndFrame = 3000;

std::shared_ptr<SF2File> loopBank (uint8_t loopMode, int32_t loopStart, int32_t loopEnd, float release)
{
    SyntheticBank bank;
    const int sine = bank.addTable (sineTable (windowFrames, 100.0));
    Region region;
    region.sampleRate = VoiceRig::sampleRate;
    region.loopMode = loopMode;
    region.loopStart = loopStart;
    region.loopEnd = loopEnd;
    region.release = release;
    bank.addInstrument ("Loop", 0, 0, { { sine, region } });
    return bank.build();
}

int lastAudible (const juce::AudioBuffer<float>& sound)
{
    // This gives the index of the last audible sample in the left channel.
    return lastSampleAbove (sound.getReadPointer (0), sound.getNumSamples(), 0.0f);
}

double hzOf (const juce::AudioBuffer<float>& sound)
{
    return fundamentalFrequency (sound.getReadPointer (0), sound.getNumSamples(), VoiceRig::sampleRate);
}
} // namespace

TEST (VoiceLoop, RegionsWithoutALoopStopAtTheWindowEndWhileHeld)
{
    struct Case
    {
        const char* name;
        uint8_t mode;
        int32_t loopStart, loopEnd;
    };
    const Case cases[] = {
        { "mode 0", 0, loopStartFrame, loopEndFrame },
        { "mode 2", 2, loopStartFrame, loopEndFrame },
        { "mode 1 without loop points", 1, 0, 0 },
        { "mode 3 without loop points", 3, 0, 0 },
    };

    for (const auto& c : cases)
    {
        VoiceRig rig (loopBank (c.mode, c.loopStart, c.loopEnd, 0.5f));
        rig.noteOn (60);
        const auto sound = rig.render (samplesIn (0.5));

        // A one-shot play ends at frame 4799, near sample 4799, and the voice is freed while the
        // key is still down.
        EXPECT_NEAR (lastAudible (sound), windowFrames - 1, 1) << c.name;
        EXPECT_EQ (rig.activeVoices(), 0) << c.name;
    }
}

TEST (VoiceLoop, ContinuousLoopSoundsWhileHeldAndThroughTheRelease)
{
    // Mode 5 is checked alongside mode 1.
    for (const uint8_t mode : { (uint8_t) 1, (uint8_t) 5 }) // any odd mode loops like 1
    {
        VoiceRig rig (loopBank (mode, loopStartFrame, loopEndFrame, 0.5f));
        rig.noteOn (60);
        const auto held = rig.render (samplesIn (1.0));
        EXPECT_EQ (lastAudible (held), held.getNumSamples() - 1) << (int) mode;
        EXPECT_NEAR (hzOf (held), 480.0, 0.05) << "seamless loop keeps the pitch";
        // The second half of the held note must have the RMS of a full 0.5-peak sine, about 0.354,
        // so the loop causes no dropouts or level change.
        EXPECT_NEAR (rms (held.getReadPointer (0) + samplesIn (0.5), samplesIn (0.5)), 0.5f / std::sqrt (2.0f), 0.005f);

        rig.noteOff (60);
        const auto released = rig.render (samplesIn (1.0));
        // With a 0.5 s release, sound stops about 0.5 s after the note-off, well past the window's
        // 4800 frames.
        EXPECT_NEAR (lastAudible (released), samplesIn (0.5), 3) << "ends with the release, not the window";
    }
}

TEST (VoiceLoop, UntilReleaseLoopsWhileHeldThenPlaysItsTailToTheWindowEnd)
{
    // The 2 s release is far longer than anything the window's tail can supply.
    VoiceRig rig (loopBank (3, loopStartFrame, loopEndFrame, 2.0f));
    rig.noteOn (60);
    const auto held = rig.render (samplesIn (1.0));
    EXPECT_EQ (lastAudible (held), held.getNumSamples() - 1);

    rig.noteOff (60);
    const auto released = rig.render (samplesIn (1.0));
    const int tail = lastAudible (released);

    // After the note-off the read position leaves the loop somewhere inside
    // it and runs on to the window end, long before the 2 s release is over.
    EXPECT_GT (tail, windowFrames - loopEndFrame - 2);
    EXPECT_LT (tail, windowFrames - loopStartFrame + 1);
    // The voice is freed when the window ends, not when the release does.
    EXPECT_EQ (rig.activeVoices(), 0);
}
