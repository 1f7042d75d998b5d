/*
 * A message-thread timer polls the atomic flag that post raises.
 */
#include "DeferredChangeMessage.h"

namespace quenvar
{
DeferredChangeMessage::DeferredChangeMessage (juce::ChangeBroadcaster& broadcasterToNotify,
                                              std::function<void()> alsoOnMessageThread) :
    broadcaster (broadcasterToNotify), messageThreadAction (std::move (alsoOnMessageThread))
{
    startTimer (pollMilliseconds);
}

DeferredChangeMessage::~DeferredChangeMessage()
{
    stopTimer();
}

void DeferredChangeMessage::timerCallback()
{
    // Clearing the flag before acting keeps a post made during this callback for the next tick,
    // and several posts between ticks give one message.
    if (! pending.exchange (false, std::memory_order_acquire))
        return;

    if (messageThreadAction)
        messageThreadAction();
    broadcaster.sendChangeMessage();
}
} // namespace quenvar
