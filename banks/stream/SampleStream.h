#pragma once

#include "banks/stream/StreamSource.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace quenvar
{
// One recording (one or two channels of 16-bit frames) whose start, the
// head, is always in memory and whose whole length, the body, is read from
// disk on demand by a streaming thread, in order from the start.
//
// What a voice may read is published as a frame pointer and a count of
// frames available from it: the head at first, then the body while it
// fills (it starts as a copy of the head), then the head again once an
// unused body is released. A voice reads the pair once per block and never
// reads at or past the count. The audio thread only counts its users and
// asks for the body; it never waits for it.
//
// Safe release: a user counts itself (users + 1) before it loads the
// pointer, and the releasing thread publishes the head before it checks
// that nobody uses the body (both sequentially consistent): either the
// releaser sees the user and puts the body back, or the user sees the head.
class SampleStream
{
public:
    // Frames kept readable past the last one, zero, so that a reader whose
    // vector loads reach a little beyond what it uses stays in the buffer.
    static constexpr int64_t padFrames = 32;

    // Reads the facts and the first `headFrames` frames (all of them when
    // the recording is shorter); null when they cannot be read.
    static std::shared_ptr<SampleStream> make (std::unique_ptr<StreamSource> source, int64_t headFrames);

    ~SampleStream();

    struct View
    {
        const int16_t* frames; // channel's frame 0
        int64_t available; // frames [0, available) may be read
    };

    // What may be read now of a channel (0 or 1). Between acquire and
    // release only. Lock-free, allocation-free.
    View view (int channel) const noexcept;

    // A voice starts reading: counts it and, unless the body is whole in
    // memory, asks the streaming thread for it. Lock-free.
    void acquire() noexcept;
    void release() noexcept;

    int numChannels() const noexcept { return facts.numChannels; }
    int64_t numFrames() const noexcept { return facts.numFrames; }
    const StreamSource::Facts& sourceFacts() const noexcept { return facts; }
    int64_t headLength() const noexcept { return headFrames; }
    const int16_t* headChannel (int channel) const noexcept { return head.get() + channel * headStride; }
    const juce::File& file() const noexcept { return sourceFile; }

    // Whether every frame can be read now.
    bool isComplete() const noexcept { return available.load (std::memory_order_acquire) >= facts.numFrames; }
    int64_t framesAvailable() const noexcept { return available.load (std::memory_order_relaxed); }
    bool isWanted() const noexcept { return wanted.load (std::memory_order_acquire); }
    bool hasFailed() const noexcept { return failed.load (std::memory_order_acquire); }
    int numUsers() const noexcept { return users.load(); }
    uint32_t lastUsedMilliseconds() const noexcept { return lastUsed.load (std::memory_order_relaxed); }
    int64_t bodyBytes() const noexcept { return bodySize.load (std::memory_order_relaxed); }
    int64_t headBytes() const noexcept { return (int64_t) facts.numChannels * headStride * 2; }

    // Streaming side, any thread but the audio thread. Reads the next
    // `maxFrames` frames of the body (allocating it first); false when
    // nothing was left to read or the file can no longer be read.
    // Without `waitForOthers`, gives up at once (false) when another thread
    // is filling or releasing this body.
    bool fillSome (int64_t maxFrames, bool waitForOthers = true);
    // Reads the whole body now (an offline render, which may wait).
    void fillAll();
    // Releases the body if nobody uses it; the bytes freed.
    int64_t releaseBodyIfUnused();
    // Stops reading the file (it is about to be moved or replaced); what
    // is in memory stays playable.
    void letGoOfFile();

    // Counts every request for a body, so the streaming thread knows when
    // to look for work.
    static std::atomic<uint32_t>& requests() noexcept;

private:
    SampleStream (std::unique_ptr<StreamSource> source, int64_t headFrames);
    bool readHead();
    bool allocateBody();

    std::unique_ptr<StreamSource> source;
    const StreamSource::Facts facts;
    const juce::File sourceFile;
    const int64_t headFrames, headStride, bodyStride;
    std::unique_ptr<int16_t[]> head, body;

    std::atomic<const int16_t*> frames { nullptr };
    std::atomic<int64_t> available { 0 };
    std::atomic<int> users { 0 };
    std::atomic<bool> wanted { false };
    std::atomic<bool> failed { false };
    std::atomic<uint32_t> lastUsed { 0 };
    std::atomic<int64_t> bodySize { 0 };
    std::mutex fillLock; // one filler or releaser at a time

    JUCE_DECLARE_NON_COPYABLE (SampleStream)
};
} // namespace quenvar
