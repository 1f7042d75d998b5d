/*
 * Checks the region model: the defaults a Region starts with, how an SF2File answers
 * regionsForPreset, and how a VoicePool holds its bank. A SoundFont bank answers from
 * presetRegions. An SFZ bank answers from its SfzInstrumentStore, where each instrument stays
 * empty until publish fills it once under buildLock. Any index that has no list gets one shared
 * emptyRegionList, so callers can tell "nothing here" by its address. The bank is held by
 * shared_ptr, so the last copy outstanding, not the pool, decides when it is freed.
 */
#include "banks/model/SF2File.h"
#include "voice/VoicePool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace quenvar;

namespace
{
Region regionForKeys (int lo, int hi)
{
    Region r;
    r.loKey = (uint8_t) lo;
    r.hiKey = (uint8_t) hi;
    return r;
}

// Gives each instrument two default region definitions. Only the instrument count matters to these
// tests.
std::vector<std::vector<SfzRegionDef>> definitionsFor (int instruments)
{
    return std::vector<std::vector<SfzRegionDef>> ((size_t) instruments, std::vector<SfzRegionDef> (2));
}
} // namespace

TEST (RegionModel, RegionDefaultsAreTheReadersFallbacks)
{
    const Region r;
    EXPECT_EQ (r.loKey, 0);
    EXPECT_EQ (r.hiKey, 127);
    EXPECT_EQ (r.hiVel, 127);
    EXPECT_EQ (r.samples, nullptr);
    EXPECT_EQ (r.sampleRate, 44100.0);
    EXPECT_EQ (r.rootKey, 60);
    EXPECT_EQ (r.keytrack, 100.0f);
    EXPECT_EQ (r.release, 0.015f);
    EXPECT_EQ (r.loopMode, (uint8_t) LoopMode::none);
    // The numeric values of the loop modes are checked here as well, not just their names.
    EXPECT_EQ ((int) LoopMode::continuous, 1);
    EXPECT_EQ ((int) LoopMode::untilRelease, 3);
}

TEST (RegionModel, SoundFontIndexOutsideTheListGivesTheSharedEmptyList)
{
    SF2File bank;
    bank.presets = { { "A", 0, 0 }, { "B", 0, 1 } };
    bank.presetRegions = { { regionForKeys (0, 10) }, { regionForKeys (20, 30), regionForKeys (40, 50) } };

    EXPECT_EQ (bank.regionsForPreset (0).size(), 1u);
    // The same address shows a reference into presetRegions is returned, not a copy.
    EXPECT_EQ (&bank.regionsForPreset (1), &bank.presetRegions[1]);

    // Negative and past-the-end indices, both near and far, must all land on the shared empty
    // list.
    for (const int index : { -1, -1000, 2, 1000 })
    {
        EXPECT_TRUE (bank.regionsForPreset (index).empty()) << index;
        EXPECT_EQ (&bank.regionsForPreset (index), &emptyRegionList()) << index;
    }

    const SF2File empty;
    EXPECT_EQ (&empty.regionsForPreset (0), &emptyRegionList());
}

TEST (RegionModel, SfzInstrumentIsEmptyUntilPublishedThenStaysBuilt)
{
    SF2File bank;
    // A store for three instruments, none built yet, so indices 0 to 2 and the out-of-range ones
    // all give the empty list.
    bank.sfz = std::make_unique<SfzInstrumentStore> (definitionsFor (3));

    for (const int index : { -1, 0, 1, 2, 3 })
        EXPECT_EQ (&bank.regionsForPreset (index), &emptyRegionList()) << index;

    {
        // Held around each publish call, as a builder would hold it.
        std::lock_guard<std::mutex> lock (bank.sfz->buildLock);
        EXPECT_TRUE (bank.sfz->publish (1, { regionForKeys (1, 2), regionForKeys (3, 4) }));
        // A second builder finds it built and changes nothing.
        EXPECT_FALSE (bank.sfz->publish (1, { regionForKeys (9, 9) }));
        // Index 3 is one past the last of three instruments, so publish refuses it, as it does -1.
        EXPECT_FALSE (bank.sfz->publish (3, { regionForKeys (9, 9) }));
        EXPECT_FALSE (bank.sfz->publish (-1, { regionForKeys (9, 9) }));
    }

    const auto& built = bank.regionsForPreset (1);
    ASSERT_EQ (built.size(), 2u);
    EXPECT_EQ (built[1].loKey, 3);
    // Repeated lookups return the same list object, so a reference taken once stays the one that
    // was built.
    EXPECT_EQ (&bank.regionsForPreset (1), &built);
    EXPECT_EQ (&bank.regionsForPreset (0), &emptyRegionList());
    EXPECT_EQ (&bank.regionsForPreset (3), &emptyRegionList());

    // An SFZ bank never answers from presetRegions.
    bank.presetRegions = { { regionForKeys (0, 0) } };
    // Once sfz is set, the store alone answers, even for an index that presetRegions covers.
    EXPECT_TRUE (bank.regionsForPreset (0).empty());
}

// Publishing must make a list visible only once it is whole. The reader never sees a list that is
// partly filled or has the wrong size.
TEST (RegionModel, PublishedListIsCompleteWhenFirstSeenFromAnotherThread)
{
    constexpr int numInstruments = 64;
    constexpr size_t regionsEach = 200;
    SF2File bank;
    bank.sfz = std::make_unique<SfzInstrumentStore> (definitionsFor (numInstruments));

    std::atomic<bool> readerFailed { false };
    std::atomic<int> seen { 0 };

    // Polls every instrument until each has been seen non-empty once. If a publish never became
    // visible, this thread would not end and join would hang.
    std::thread reader ([&]
    {
        std::vector<bool> done (numInstruments, false);
        int remaining = numInstruments;
        while (remaining > 0)
            for (int i = 0; i < numInstruments; ++i)
            {
                const auto& list = bank.regionsForPreset (i);
                if (done[(size_t) i] || list.empty())
                    continue;
                // With 64 instruments, i % 100 is just i, so the last region's hiKey runs from 127
                // for instrument 0 down to 64 for instrument 63, and each list tells which
                // instrument it came from.
                if (list.size() != regionsEach || list.back().hiKey != 127 - (i % 100))
                    readerFailed = true;
                done[(size_t) i] = true;
                --remaining;
                ++seen;
            }
    });

    for (int i = 0; i < numInstruments; ++i)
    {
        // The list is filled before the lock is taken, so only the publish step runs under it.
        RegionList list (regionsEach, regionForKeys (0, 127 - (i % 100)));
        std::lock_guard<std::mutex> lock (bank.sfz->buildLock);
        bank.sfz->publish (i, std::move (list));
    }

    reader.join();
    EXPECT_FALSE (readerFailed.load());
    EXPECT_EQ (seen.load(), numInstruments);
}

TEST (RegionModel, ThePoolPlaysEveryNoteAndAVoicesCopyKeepsItsBankAlive)
{
    const std::atomic<float> one { 1.0f }, zero { 0.0f };
    VoicePool pool (&one, &one, &zero, 8);
    // A new pool starts with no bank and preset 0.
    EXPECT_EQ (pool.currentBank(), nullptr);
    EXPECT_EQ (pool.selectedPreset(), 0);

    auto bank = std::make_shared<SF2File>();
    bank->presetRegions = { { regionForKeys (0, 127) } };
    std::weak_ptr<SF2File> watch = bank;

    pool.setBank (bank, 0);
    // Dropping the test's own pointer leaves only the pool's copy, so the weak_ptr shows whether
    // the pool keeps the bank alive.
    bank.reset();
    EXPECT_FALSE (watch.expired()) << "the pool holds its bank";

    // Every key on every channel plays.
    int expectedVoices = 0;
    // Channels 1 and 16 and keys 0, 60 and 127 are the edges and the middle. Each note-on must add
    // one voice, giving a count of 1 to 6.
    for (const int c : { 1, 16 })
    {
        for (const int n : { 0, 60, 127 })
        {
            pool.noteOn (c, n, 1.0f);
            EXPECT_EQ (pool.activeVoiceCount(), ++expectedVoices) << "channel " << c << ", key " << n;
        }
    }
    pool.stopAllVoicesAtOnce();

    // A voice's copy keeps the bank, and the regions it reads, after the
    // pool has let go of it.
    auto heldByVoice = pool.currentBank();
    // A raw pointer into the bank's region list. It stays valid only while some shared_ptr copy of
    // the bank remains.
    const Region* region = &heldByVoice->regionsForPreset (0)[0];
    pool.setBank (nullptr, 0);
    EXPECT_FALSE (watch.expired());
    EXPECT_EQ (region->hiKey, 127);
    heldByVoice.reset();
    // The bank is freed only when its last copy is released, not when the pool lets go of it.
    EXPECT_TRUE (watch.expired());
}
