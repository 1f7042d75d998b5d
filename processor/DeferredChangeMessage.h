#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace quenvar
{
// Sends a broadcaster's change message on behalf of the audio thread.
//
// Posting a message from the audio thread is not free: once the message
// thread has emptied its queue, JUCE's Linux queue gives its storage back, so
// the next post allocates. The audio thread therefore only raises a flag, and
// a short message-thread timer turns it into the usual asynchronous change
// message, after running whatever else the message thread is to do about it.
class DeferredChangeMessage : private juce::Timer
{
public:
    explicit DeferredChangeMessage (juce::ChangeBroadcaster& broadcasterToNotify,
                                    std::function<void()> alsoOnMessageThread = {});
    ~DeferredChangeMessage() override;

    // Safe on any thread: no allocation, no lock.
    void post() noexcept { pending.store (true, std::memory_order_release); }

private:
    // How often the message thread looks at the flag.
    static constexpr int pollMilliseconds = 20;

    void timerCallback() override;

    juce::ChangeBroadcaster& broadcaster;
    std::function<void()> messageThreadAction;
    std::atomic<bool> pending { false };

    JUCE_DECLARE_NON_COPYABLE (DeferredChangeMessage)
};
} // namespace quenvar
