#pragma once

#include "banks/stream/SampleStream.h"
#include "banks/stream/StreamSettings.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quenvar
{
// The one sample cache of the process: every bank that streams a
// recording finds it here by its file's identity (path, size, modification
// time, and where in the file), so instruments and instances playing the
// same files share one head and one body. The cache holds the recordings
// weakly (the banks own them) and runs the streaming thread that fills the
// bodies voices ask for and releases unused ones when the bodies exceed the
// memory budget or sit unused for long. The streaming threads are a few, so
// that many files' first bytes are waited for at once: on a cold disk the
// wait, not the reading, is what holds a body up.
class SampleStreamCache
{
public:
    static SampleStreamCache& instance();

    StreamSettings settings() const;
    void setSettings (const StreamSettings& newSettings);

    // Whether a bank of `bytes` should stream under the current settings.
    bool shouldStream (int64_t bytes) const;

    // The head length, in frames, for a recording at `sampleRate` (of a
    // SoundFont, or of an SFZ instrument).
    int64_t headFramesFor (double sampleRate, bool soundFont = false) const;

    // The stream cached under `key`, or the one `make` returns (made
    // outside the cache's lock, so loading heads holds up nobody), which
    // is then cached. Null when `make` fails.
    std::shared_ptr<SampleStream> find (const juce::String& key, const std::function<std::shared_ptr<SampleStream>()>& make);

    // Closes the file of every recording inside `folder`, which is about to
    // be moved or replaced; bodies already read stay.
    void letGoOfFolder (const juce::File& folder);

    // Releases every body nobody plays.
    void releaseUnusedBodies();

    // Memory the cached recordings hold now.
    int64_t bodyBytes() const;
    int64_t headBytes() const;
    int numStreams() const;

    // A pause before every chunk the streaming thread reads: a slow disk,
    // for tests.
    void setReadDelayMicroseconds (int micros) { readDelayMicros.store (micros); }

    ~SampleStreamCache();

private:
    SampleStreamCache() = default;
    std::vector<std::shared_ptr<SampleStream>> live() const;
    void startThreadsIfNeeded();
    bool nothingToStream();
    void run();
    bool fillWanted();
    void releaseOverBudget();

    mutable std::mutex lock;
    StreamSettings current;
    std::map<juce::String, std::weak_ptr<SampleStream>> streams;

    std::vector<std::thread> streamers;
    int running = 0; // streamers not ended; under `lock`
    std::atomic<bool> releasing { false };
    std::mutex wakeLock;
    std::condition_variable wake;
    bool stopping = false;
    std::atomic<int> readDelayMicros { 0 };

    JUCE_DECLARE_NON_COPYABLE (SampleStreamCache)
};
} // namespace quenvar
