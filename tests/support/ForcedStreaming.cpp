/*
 * Swaps the process-wide sample stream cache settings for ones that force streaming, or whole
 * loading, for as long as the object lives. A second helper polls a bank until the sample bodies
 * its voices want have been read. The constructor takes a snapshot of the cache's settings before
 * changing them, and the destructor puts that snapshot back.
 */
#include "ForcedStreaming.h"

#include "banks/stream/SampleStreamCache.h"

#include <chrono>
#include <thread>

namespace quenvar::test
{
ForcedStreaming::ForcedStreaming (double headSeconds, bool stream)
    : saved (SampleStreamCache::instance().settings())
{
    auto settings = saved;
    // A threshold of zero bytes makes a bank of any size a candidate for streaming, unless
    // keepBanksWhole overrides it.
    settings.streamFromBytes = 0;
    settings.keepBanksWhole = ! stream;
    settings.headSeconds = headSeconds;
    settings.soundFontHeadSeconds = headSeconds;
    SampleStreamCache::instance().setSettings (settings);
}

ForcedStreaming::~ForcedStreaming()
{
    auto& cache = SampleStreamCache::instance();
    cache.setReadDelayMicroseconds (0);
    cache.setSettings (saved);
    cache.releaseUnusedBodies();
}

namespace
{
bool bodiesRead (const SF2File& bank)
{
    // A stream counts as pending only while it is wanted, has users, and has neither completed nor
    // failed, so a failed read ends the wait instead of stalling it.
    const auto unread = [] (const SampleStream* stream)
    { return stream != nullptr && stream->isWanted() && stream->numUsers() > 0 && ! stream->isComplete() && ! stream->hasFailed(); };

    for (const auto& stream : bank.streams)
        if (unread (stream.get()))
            return false;
    if (bank.sfz != nullptr)
        for (const auto& entry : bank.sfz->streams)
            if (unread (entry.second.get()))
                return false;
    return true;
}
} // namespace

bool waitForBodies (const SF2File& bank)
{
    // 1000 polls spaced 10 ms apart give the ten-second limit.
    for (int i = 0; i < 1000; ++i)
    {
        if (bodiesRead (bank))
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return false;
}
} // namespace quenvar::test
