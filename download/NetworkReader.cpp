#include "NetworkReader.h"

namespace quenvar
{
namespace
{
// How long the reader waits for a cancelled transfer's thread before it
// leaves the thread to finish on its own; -1 waits for good.
//
// Windows documents that closing a WinINet handle unblocks a call another
// thread is making on it, but Wine's WinINet keeps waiting for a silent
// server, past every timeout it is given. Rather than hold the worker (and
// with it the user's cancel) until the server speaks, the reader lets go
// there. The thread keeps the transfer it works on alive by itself.
// Elsewhere (libcurl) a cancelled transfer leaves the framework's read at
// its next poll, and every other wait of the thread is sliced, so waiting
// for it is short.
#if JUCE_WINDOWS
constexpr int abandonAfterMs = 250;
#else
constexpr int abandonAfterMs = -1;
#endif
} // namespace

NetworkReader::NetworkReader (const juce::String& address, int redirectLimit) :
    transfer (std::make_shared<NetworkTransfer> (address, redirectLimit))
{
    const auto started = juce::Thread::launch (juce::Thread::Priority::low, [shared = transfer]
                                               {
        juce::Thread::setCurrentThreadName ("Lectura de red de la descarga");
        shared->run(); });

    // Without a thread nothing will answer: the worker sees no answer.
    if (! started)
        transfer->finished.signal();
}

NetworkReader::~NetworkReader()
{
    transfer->stop();
    // Killing the thread instead would take the whole process down.
    transfer->finished.wait (abandonAfterMs);
}

NetworkReader::Wait NetworkReader::waitForAnswer (int timeoutMs, const StopQuery& shouldStop)
{
    return transfer->waitForAnswer (timeoutMs, shouldStop);
}

int NetworkReader::statusCode() const
{
    return transfer->statusCode();
}

juce::int64 NetworkReader::announcedLength() const
{
    return transfer->announcedLength();
}

NetworkReader::Piece NetworkReader::take (void* buffer, int maxBytes, int& count, int stallMs, const StopQuery& shouldStop)
{
    return transfer->take (buffer, maxBytes, count, stallMs, shouldStop);
}
} // namespace quenvar
