/*
 * These tests check that a voice keeps alive the bank it started with, even after the pool's bank
 * is replaced. The bank is freed only once the last voice using it ends. They also check that
 * stopping all notes without a tail frees the voices at once. sineBank builds a single looping
 * sine region with a chosen release.
 */
#include "measure/SoundMeasure.h"
#include "VoiceRig.h"

#include <gtest/gtest.h>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
std::shared_ptr<SF2File> sineBank (float release)
{
    SyntheticBank builder;
    const int sine = builder.addTable (sineTable (4800, 100.0));
    Region region;
    region.loopStart = 0;
    region.loopEnd = 4800;
    region.loopMode = 1;
    region.release = release;
    builder.addInstrument ("Sine", 0, 0, { { sine, region } });
    return builder.build();
}
} // namespace

TEST (VoiceLifetime, ASoundingVoiceKeepsItsBankAliveAfterThePoolsBankIsReplaced)
{
    auto bank = sineBank (0.1f);
    // The weak_ptr watches the bank without keeping it alive, so expired() shows when the last
    // owner lets go.
    const std::weak_ptr<SF2File> watched = bank;
    VoiceRig rig (std::move (bank));
    rig.noteOn (60);
    rig.render (1024);

    // Replace the bank and drop every other reference, as a bank load does
    // (minus stopping the voices).
    rig.synth.setBank (sineBank (0.1f), 0);
    ASSERT_FALSE (watched.expired()) << "the voice still holds the old bank";

    const auto stillPlaying = rig.render (2048);
    // A sine with 0.5 peak has an RMS of about 0.354, so a level above 0.3 means the old note is
    // still playing at full level.
    EXPECT_GT (rms (stillPlaying.getReadPointer (0), 2048), 0.3f);

    rig.noteOff (60);
    rig.render (samplesIn (0.2));
    EXPECT_EQ (rig.activeVoices(), 0);
    // A 0.1 s release ends well within the 0.2 s render.
    EXPECT_TRUE (watched.expired()) << "freed when the last voice using it ended";
}

TEST (VoiceLifetime, StoppingWithoutTailFreesTheVoiceAtOnce)
{
    VoiceRig rig (sineBank (2.0f));
    rig.noteOn (60);
    rig.render (1024);

    // The false argument stops without the release tail; otherwise the 2 s release would keep the
    // voice active.
    rig.synth.allNotesOff (0, false);
    EXPECT_EQ (rig.activeVoices(), 0);
    EXPECT_TRUE (isSilent (rig.render (1024)));
}
