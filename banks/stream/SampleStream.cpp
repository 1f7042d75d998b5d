#include "banks/stream/SampleStream.h"

#include <algorithm>
#include <cstring>

namespace quenvar
{
SampleStream::SampleStream (std::unique_ptr<StreamSource> sourceToUse, int64_t headLength)
    : source (std::move (sourceToUse)),
      facts (source->facts()),
      sourceFile (source->file()),
      headFrames (std::clamp<int64_t> (headLength, 1, facts.numFrames)),
      headStride (headFrames + padFrames),
      bodyStride (facts.numFrames + padFrames)
{
}

SampleStream::~SampleStream() = default;

std::shared_ptr<SampleStream> SampleStream::make (std::unique_ptr<StreamSource> source, int64_t headFrames)
{
    if (source == nullptr || source->facts().numFrames <= 0)
        return nullptr;

    std::shared_ptr<SampleStream> made (new SampleStream (std::move (source), headFrames));
    if (! made->readHead())
        return nullptr;
    return made;
}

std::atomic<uint32_t>& SampleStream::requests() noexcept
{
    static std::atomic<uint32_t> count { 0 };
    return count;
}

bool SampleStream::readHead()
{
    head.reset (new int16_t[(size_t) (facts.numChannels * headStride)]());
    int16_t* dest[2] = { head.get(), head.get() + headStride };
    if (! source->read (0, (int) headFrames, dest))
        return false;

    // The file is opened again when the body is wanted (if it is still the
    // same file): a bank of thousands of recordings keeps no handles and
    // no decoders open.
    source->close();

    available.store (headFrames);
    frames.store (head.get());
    return true;
}

SampleStream::View SampleStream::view (int channel) const noexcept
{
    const int16_t* const base = frames.load();
    const int64_t count = available.load (std::memory_order_acquire);
    if (base == head.get())
        return { base + channel * headStride, std::min (count, headFrames) };
    return { base + channel * bodyStride, count };
}

void SampleStream::acquire() noexcept
{
    users.fetch_add (1);
    lastUsed.store (juce::Time::getMillisecondCounter(), std::memory_order_relaxed);
    // Sequentially consistent after the count: a releaser that missed
    // this user has already withdrawn the body and the request.
    if (! isComplete())
    {
        wanted.store (true);
        requests().fetch_add (1, std::memory_order_release);
    }
}

void SampleStream::release() noexcept
{
    lastUsed.store (juce::Time::getMillisecondCounter(), std::memory_order_relaxed);
    users.fetch_sub (1);
}

bool SampleStream::allocateBody()
{
    if (body != nullptr)
        return true;

    const auto count = (size_t) (facts.numChannels * bodyStride);
    body.reset (new (std::nothrow) int16_t[count]());
    if (body == nullptr)
        return false;

    for (int c = 0; c < facts.numChannels; ++c)
        std::memcpy (body.get() + c * bodyStride, head.get() + c * headStride, (size_t) headFrames * 2);
    bodySize.store ((int64_t) count * 2, std::memory_order_relaxed);
    available.store (headFrames);
    frames.store (body.get());
    return true;
}

bool SampleStream::fillSome (int64_t maxFrames, bool waitForOthers)
{
    std::unique_lock<std::mutex> lock (fillLock, std::defer_lock);
    if (waitForOthers)
        lock.lock();
    else if (! lock.try_lock())
        return false;
    const int64_t done = available.load();
    if (failed.load() || done >= facts.numFrames)
        return false;
    if (! allocateBody())
        return false;

    const int64_t from = available.load();
    const auto count = (int) std::min (maxFrames, facts.numFrames - from);
    int16_t* dest[2] = { body.get() + from, body.get() + bodyStride + from };
    if (! source->read (from, count, dest))
    {
        // The file changed or went away: what is in memory stays, nothing
        // more is read from a file that is not the one the head came from.
        failed.store (true);
        source->close();
        return false;
    }

    available.store (from + count, std::memory_order_release);
    if (from + count >= facts.numFrames)
    {
        source->close();
        wanted.store (false);
    }
    return true;
}

void SampleStream::fillAll()
{
    constexpr int64_t chunk = 1 << 18;
    while (fillSome (chunk))
    {
    }
}

int64_t SampleStream::releaseBodyIfUnused()
{
    const std::lock_guard<std::mutex> lock (fillLock);
    if (body == nullptr || users.load() != 0)
        return 0;

    const int64_t filled = available.load();
    const bool wasWanted = wanted.load();
    frames.store (head.get());
    available.store (headFrames);
    wanted.store (false);
    if (users.load() != 0)
    {
        // A voice started meanwhile and may read the body: it stays.
        frames.store (body.get());
        available.store (filled);
        wanted.store (wasWanted || filled < facts.numFrames);
        return 0;
    }

    body.reset();
    return bodySize.exchange (0);
}

void SampleStream::letGoOfFile()
{
    const std::lock_guard<std::mutex> lock (fillLock);
    if (available.load() < facts.numFrames)
        failed.store (true);
    source->close();
}
} // namespace quenvar
