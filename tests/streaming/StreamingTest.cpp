// Big banks stream their recordings' bodies from disk while notes play.
// These tests play generated banks forced to stream and hold them against
// the same banks held whole in memory.

#include "StreamingRig.h"

#include "banks/stream/SampleStreamCache.h"
#include "measure/SoundMeasure.h"
#include "support/ForcedStreaming.h"
#include "support/SfzFixture.h"
#include "support/StreamingBanks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace quenvar::test
{
namespace
{
using M = juce::MidiMessage;

constexpr int second = 48000;

// Notes over every kind of region the banks hold: whole, from an offset,
// looped, a mono one pitched up, overlapping and released.
std::vector<StreamingRig::Event> phrase()
{
    return { { M::noteOn (1, 60, (juce::uint8) 100), 0 },
             { M::noteOn (1, 64, (juce::uint8) 90), 3000 },
             { M::noteOn (1, 67, (juce::uint8) 110), 9000 },
             { M::noteOn (1, 79, (juce::uint8) 80), 20000 },
             { M::noteOff (1, 64), 40000 },
             { M::noteOff (1, 60), 90000 },
             { M::noteOff (1, 79), 110000 } };
}

enum class BankKind
{
    sfz,
    soundFont,
};

juce::File writeBank (BankKind kind, const juce::File& folder)
{
    return kind == BankKind::sfz ? writeStreamingSfzBank (folder) : writeStreamingSoundFont (folder.getChildFile ("streamed.sf2"));
}

struct ExactCase
{
    BankKind kind;
    Interpolation interpolation;
};

class StreamedRender : public ::testing::TestWithParam<ExactCase>
{
};
} // namespace

// A streamed bank sounds exactly as the same bank held whole: offline, and
// live while the disk keeps up (the test lets the body be read after the
// first notes start, as a fast disk does, and checks nothing ran short).
TEST_P (StreamedRender, IsSampleForSampleTheWholeRender)
{
    const auto [kind, interpolation] = GetParam();
    SfzFixture files;
    const auto bank = writeBank (kind, files.folder());
    constexpr int part = 1024;
    const int length = 3 * second / part * part;

    juce::AudioBuffer<float> whole;
    {
        const ForcedStreaming keepWhole (0.05, false);
        whole = renderOffline (bank, phrase(), length, interpolation);
    }
    ASSERT_GT (measure::peak (whole.getReadPointer (0), length), 0.05f);

    const ForcedStreaming streaming (0.05);
    EXPECT_TRUE (sameSamples (whole, renderOffline (bank, phrase(), length, interpolation))) << "offline";

    StreamingRig live (bank, interpolation);
    ASSERT_TRUE (live.bank != nullptr);
    ASSERT_FALSE (live.bank->streams.empty() && (live.bank->sfz == nullptr || live.bank->sfz->streams.empty())) << "the bank should stream";
    juce::AudioBuffer<float> heard (2, length);
    for (int at = 0; at < length; at += part)
    {
        const auto played = live.play (part, phrase());
        // At most a few blocks before the next body is in memory, well
        // inside the head.
        ASSERT_TRUE (waitForBodies (*live.bank));
        for (int c = 0; c < 2; ++c)
            heard.copyFrom (c, at, played, c, 0, part);
    }
    EXPECT_EQ (live.underruns(), 0u);
    EXPECT_TRUE (sameSamples (whole, heard)) << "live";
}

INSTANTIATE_TEST_SUITE_P (Banks,
                          StreamedRender,
                          ::testing::Values (ExactCase { BankKind::sfz, Interpolation::linear },
                                             ExactCase { BankKind::sfz, Interpolation::sinc },
                                             ExactCase { BankKind::soundFont, Interpolation::linear },
                                             ExactCase { BankKind::soundFont, Interpolation::cubic }));

// A disk slower than the notes: the note falls silent where its frames are
// late, the shortfall is counted, and once the frames come it goes on,
// fading back in rather than jumping.
TEST (Streaming, LateFramesAreCountedAndTheNoteResumesWithoutAClick)
{
    SfzFixture files;
    const auto bank = writeStreamingSfzBank (files.folder());
    const ForcedStreaming streaming (0.02);
    SampleStreamCache::instance().setReadDelayMicroseconds (100000);

    StreamingRig rig (bank);
    // The looped stereo region, held.
    const auto starved = rig.play (second / 4, { { M::noteOn (1, 67, (juce::uint8) 110), 0 } });
    EXPECT_GE (rig.underruns(), 1u);
    const float* left = starved.getReadPointer (0);
    EXPECT_GT (measure::peak (left, 0.015 * second), 0.05f) << "the head plays at once";
    EXPECT_LT (measure::peak (left + second / 8, second / 8), 1.0e-6f) << "silent while the body is late";

    ASSERT_TRUE (waitForBodies (*rig.bank));
    const auto resumed = rig.play (second / 4);
    const float* after = resumed.getReadPointer (0);
    EXPECT_GT (measure::rms (after + second / 8, second / 8), 0.05f) << "the note goes on";

    // The steepest step of the steady tone, against the steepest where it
    // comes back: a jump from silence to the tone would be many times it.
    const float steady = measure::largestStep (after + second / 8, second / 8);
    const float fromSilence = std::abs (after[0] - left[starved.getNumSamples() - 1]);
    const float atResume = std::max (fromSilence, measure::largestStep (after, 256));
    EXPECT_LE (atResume, 2.0f * steady) << "steady " << steady;
}

// A bank file replaced while its notes sound (an update installed under
// it): the old notes never play a frame of the new file, and loading the
// bank again plays the new one.
TEST (Streaming, AFileReplacedUnderItsNotesNeverReachesThem)
{
    SfzFixture files;
    const auto tone = files.folder().getChildFile ("tone.wav");
    writeToneFile (tone, 220.0, 4.0);
    files.write ("tone.sfz", "<region> sample=tone.wav key=60 loop_mode=one_shot\n");
    const ForcedStreaming streaming (0.02);
    SampleStreamCache::instance().setReadDelayMicroseconds (20000);

    StreamingRig old (files.folder());
    old.play (second / 8, { { M::noteOn (1, 60, (juce::uint8) 127), 0 } });

    // The new file is written beside it and moved over it, as an installer
    // does; it is longer, so it is not mistaken for the old one.
    const auto replacement = files.folder().getChildFile ("tone.new");
    writeToneFile (replacement, 880.0, 5.0);
    ASSERT_TRUE (replacement.moveFileTo (tone));

    waitForBodies (*old.bank);
    const auto oldNote = old.play (2 * second);
    const float* left = oldNote.getReadPointer (0);
    const double at220 = measure::toneAmplitude (left, 2 * second, 220.0, 48000.0);
    const double at880 = measure::toneAmplitude (left, 2 * second, 880.0, 48000.0);
    EXPECT_LT (at880, 0.001) << "at 220 Hz: " << at220;

    StreamingRig next (files.folder());
    next.setOffline (true);
    const auto newNote = next.play (second / 2, { { M::noteOn (1, 60, (juce::uint8) 127), 0 } });
    EXPECT_NEAR (measure::fundamentalFrequency (newNote.getReadPointer (0, second / 10), second / 4, 48000.0), 880.0, 5.0);
}

// Instruments (as instances in one process are) playing the same files
// share one copy of every head and of every body.
TEST (Streaming, InstrumentsOnTheSameFilesShareOneCopy)
{
    SfzFixture files;
    const auto sfz = writeStreamingSfzBank (files.folder().getChildFile ("sfz"));
    const auto soundFont = writeStreamingSoundFont (files.folder().getChildFile ("shared.sf2"));
    const ForcedStreaming streaming (0.05);
    auto& cache = SampleStreamCache::instance();

    for (const auto& bankFile : { sfz, soundFont })
    {
        const int streamsBefore = cache.numStreams();
        const auto headsBefore = cache.headBytes();
        const auto bodiesBefore = cache.bodyBytes();

        std::vector<std::unique_ptr<StreamingRig>> rigs;
        rigs.push_back (std::make_unique<StreamingRig> (bankFile));
        rigs.front()->setOffline (true);
        rigs.front()->play (StreamingRig::blockSize, { { M::noteOn (1, 60, (juce::uint8) 100), 0 } });
        const int streamsOfOne = cache.numStreams() - streamsBefore;
        const auto headsOfOne = cache.headBytes() - headsBefore;
        const auto bodiesOfOne = cache.bodyBytes() - bodiesBefore;
        ASSERT_GT (streamsOfOne, 0);
        ASSERT_GT (bodiesOfOne, 0);

        for (int i = 1; i < 8; ++i)
        {
            rigs.push_back (std::make_unique<StreamingRig> (bankFile));
            rigs.back()->setOffline (true);
            rigs.back()->play (StreamingRig::blockSize, { { M::noteOn (1, 60, (juce::uint8) 100), 0 } });
        }
        EXPECT_EQ (cache.numStreams() - streamsBefore, streamsOfOne) << bankFile.getFileName();
        EXPECT_EQ (cache.headBytes() - headsBefore, headsOfOne) << bankFile.getFileName();
        EXPECT_EQ (cache.bodyBytes() - bodiesBefore, bodiesOfOne) << bankFile.getFileName();
    }
}
} // namespace quenvar::test
