#include "DeferredChangeMessage.h"

namespace quenvar
{
DeferredChangeMessage::DeferredChangeMessage (juce::ChangeBroadcaster& broadcasterToNotify)
    : broadcaster (broadcasterToNotify)
{
    startTimer (pollMilliseconds);
}

DeferredChangeMessage::~DeferredChangeMessage()
{
    stopTimer();
}

void DeferredChangeMessage::timerCallback()
{
    if (pending.exchange (false, std::memory_order_acquire))
        broadcaster.sendChangeMessage();
}
} // namespace quenvar
