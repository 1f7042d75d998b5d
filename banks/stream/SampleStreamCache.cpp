#include "banks/stream/SampleStreamCache.h"

#include <algorithm>
#include <chrono>

namespace quenvar
{
namespace
{
// Frames the streaming thread reads of one body before turning to the
// next: small enough that, when many notes start together, each gets its
// first frames after the head well before the head runs out.
constexpr int64_t chunkFrames = 1 << 14;
// How often the thread looks for requests while it has no work.
constexpr auto idlePoll = std::chrono::milliseconds (2);
} // namespace

SampleStreamCache& SampleStreamCache::instance()
{
    static SampleStreamCache cache;
    return cache;
}

SampleStreamCache::~SampleStreamCache()
{
    {
        const std::lock_guard<std::mutex> guard (wakeLock);
        stopping = true;
    }
    wake.notify_all();
    for (auto& streamer : streamers)
        streamer.join();
}

StreamSettings SampleStreamCache::settings() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return current;
}

void SampleStreamCache::setSettings (const StreamSettings& newSettings)
{
    const std::lock_guard<std::mutex> guard (lock);
    current = newSettings;
}

bool SampleStreamCache::shouldStream (int64_t bytes) const
{
    const auto s = settings();
    return ! s.keepBanksWhole && bytes >= s.streamFromBytes;
}

int64_t SampleStreamCache::headFramesFor (double sampleRate, bool soundFont) const
{
    const auto s = settings();
    const double seconds = soundFont ? s.soundFontHeadSeconds : s.headSeconds;
    return std::max<int64_t> (1, (int64_t) std::ceil (seconds * sampleRate));
}

std::shared_ptr<SampleStream> SampleStreamCache::find (const juce::String& key, const std::function<std::shared_ptr<SampleStream>()>& make)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        auto found = streams.find (key);
        if (found != streams.end())
            if (auto stream = found->second.lock())
                return stream;
    }

    auto made = make();
    if (made == nullptr)
        return nullptr;

    const std::lock_guard<std::mutex> guard (lock);
    auto& slot = streams[key];
    // Another loader may have made the same recording meanwhile: one copy.
    if (auto existing = slot.lock())
        return existing;
    slot = made;
    startThreadsIfNeeded();
    return made;
}

std::vector<std::shared_ptr<SampleStream>> SampleStreamCache::live() const
{
    std::vector<std::shared_ptr<SampleStream>> found;
    const std::lock_guard<std::mutex> guard (lock);
    found.reserve (streams.size());
    for (const auto& entry : streams)
        if (auto stream = entry.second.lock())
            found.push_back (std::move (stream));
    return found;
}

void SampleStreamCache::letGoOfFolder (const juce::File& folder)
{
    for (const auto& stream : live())
        if (stream->file().isAChildOf (folder))
            stream->letGoOfFile();
}

void SampleStreamCache::releaseUnusedBodies()
{
    for (const auto& stream : live())
        stream->releaseBodyIfUnused();
}

int64_t SampleStreamCache::bodyBytes() const
{
    int64_t total = 0;
    for (const auto& stream : live())
        total += stream->bodyBytes();
    return total;
}

int64_t SampleStreamCache::headBytes() const
{
    int64_t total = 0;
    for (const auto& stream : live())
        total += stream->headBytes();
    return total;
}

int SampleStreamCache::numStreams() const
{
    return (int) live().size();
}

void SampleStreamCache::startThreadsIfNeeded()
{
    // The caller holds `lock`. Threads that ended (the cache had emptied)
    // are gone once `running` is 0: joining them waits for nothing.
    if (running > 0)
        return;
    for (auto& streamer : streamers)
        streamer.join();
    streamers.clear();

    constexpr int numStreamers = 4;
    running = numStreamers;
    for (int i = 0; i < numStreamers; ++i)
        streamers.emplace_back ([this] { run(); });
}

// Ends the calling thread's work when no bank holds a streamed recording
// any more (the last instance closed): a plug-in unloaded later finds its
// threads already ended.
bool SampleStreamCache::nothingToStream()
{
    const std::lock_guard<std::mutex> guard (lock);
    if (! streams.empty())
        return false;
    --running;
    return true;
}

void SampleStreamCache::run()
{
    juce::Thread::setCurrentThreadName ("velmora streaming");
    uint32_t seenRequests = SampleStream::requests().load (std::memory_order_acquire) - 1;
    auto lastRelease = std::chrono::steady_clock::now();
    auto lastEmptyCheck = lastRelease;
    bool busy = false;

    for (;;)
    {
        {
            std::unique_lock<std::mutex> guard (wakeLock);
            if (! busy)
                wake.wait_for (guard, idlePoll, [this] { return stopping; });
            if (stopping)
                return;
        }

        const uint32_t nowRequests = SampleStream::requests().load (std::memory_order_acquire);
        if (busy || nowRequests != seenRequests)
        {
            seenRequests = nowRequests;
            busy = fillWanted();
        }

        // One thread at a time releases bodies (any of them: they may end
        // in any order).
        const auto now = std::chrono::steady_clock::now();
        if (now - lastRelease > std::chrono::milliseconds (100) && ! releasing.exchange (true))
        {
            lastRelease = now;
            releaseOverBudget();
            releasing.store (false);
        }
        if (! busy && now - lastEmptyCheck > std::chrono::seconds (1))
        {
            lastEmptyCheck = now;
            if (nothingToStream())
                return;
        }
    }
}

// One chunk of every body voices play and wait for, those with the fewest
// frames in memory (the nearest to running out) first; true while any is
// left to read.
bool SampleStreamCache::fillWanted()
{
    auto wanted = live();
    // A body whose notes all ended is read no further until a note wants
    // it again: a bank's worth of notes stopped early costs no reading.
    wanted.erase (std::remove_if (wanted.begin(), wanted.end(),
                                  [] (const auto& s) { return ! s->isWanted() || s->numUsers() == 0 || s->isComplete() || s->hasFailed(); }),
                  wanted.end());
    std::sort (wanted.begin(), wanted.end(), [] (const auto& a, const auto& b) { return a->framesAvailable() < b->framesAvailable(); });

    bool more = false;
    for (const auto& stream : wanted)
    {
        if (const int delay = readDelayMicros.load(); delay > 0)
            std::this_thread::sleep_for (std::chrono::microseconds (delay));
        // A body another thread is reading is skipped this round.
        stream->fillSome (chunkFrames, false);
        more = more || ! stream->isComplete();
    }
    return more;
}

// Unused bodies go, least recently used first, while the bodies exceed the
// budget; those unused for longer than the idle time go anyway.
void SampleStreamCache::releaseOverBudget()
{
    const auto s = settings();
    auto all = live();

    {
        // Forget the recordings no bank holds any more.
        const std::lock_guard<std::mutex> guard (lock);
        for (auto it = streams.begin(); it != streams.end();)
            it = it->second.expired() ? streams.erase (it) : std::next (it);
    }

    int64_t total = 0;
    for (const auto& stream : all)
        total += stream->bodyBytes();

    std::sort (all.begin(), all.end(), [] (const auto& a, const auto& b) { return a->lastUsedMilliseconds() < b->lastUsedMilliseconds(); });
    const uint32_t now = juce::Time::getMillisecondCounter();
    const auto idleMs = (uint32_t) std::max (0.0, s.idleSeconds * 1000.0);
    for (const auto& stream : all)
    {
        if (stream->bodyBytes() == 0 || stream->numUsers() != 0)
            continue;
        const bool idle = now - stream->lastUsedMilliseconds() > idleMs;
        if (total > s.memoryBudgetBytes || idle)
            total -= stream->releaseBodyIfUnused();
    }
}
} // namespace quenvar
