#include "NetworkTransfer.h"

namespace quenvar
{
namespace
{
// The worker looks at its stop flag at least this often while it waits.
constexpr int waitSliceMs = 50;

// Received bytes the worker has not taken yet; beyond this the reader waits,
// so a fast server cannot fill the memory while the disk is slow.
constexpr size_t maxQueuedBytes = 256 * 1024;

bool asked (const StopQuery& shouldStop)
{
    return shouldStop != nullptr && shouldStop();
}

// On Linux the web transport's library (libcurl) is opened on the first
// download, not at every start. Where it cannot be opened the download fails
// as one that reached no server; JUCE would otherwise call through its
// missing functions. Windows' transport (WinINet) is part of the system.
bool webTransportPresent()
{
#if JUCE_LOAD_CURL_SYMBOLS_LAZILY && JUCE_LINUX
    static const bool present = []
    {
        juce::DynamicLibrary library;
        for (auto name : { "libcurl.so", "libcurl.so.4", "libcurl.so.3" })
            if (library.open (name))
                return library.getFunction ("curl_multi_init") != nullptr;
        return false;
    }();
    return present;
#else
    return true;
#endif
}

double now()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// Sleeps on the event for one slice at most, and never past the deadline.
// False once the deadline has passed.
bool waitBefore (juce::WaitableEvent& event, double deadline)
{
    const auto remaining = deadline - now();
    if (remaining <= 0.0)
        return false;

    event.wait ((int) juce::jmin ((double) waitSliceMs, remaining + 1.0));
    return true;
}

// A piece that filled this fast asks for a larger one; one that took this
// long for a smaller one.
constexpr double quickPieceMs = 10.0;
constexpr double slowPieceMs = 100.0;

int nextPieceSize (int current, double readMs)
{
    if (readMs < quickPieceMs)
        return juce::jmin (current * 2, NetworkTransfer::largestPiece);
    if (readMs > slowPieceMs)
        return juce::jmax (current / 2, NetworkTransfer::smallestPiece);
    return current;
}

bool endedInError (juce::InputStream& input)
{
    auto* web = dynamic_cast<juce::WebInputStream*> (&input);
    return web != nullptr && web->isError();
}
} // namespace

NetworkTransfer::NetworkTransfer (const juce::String& address, int redirectLimitToUse) :
    url (address),
    redirectLimit (redirectLimitToUse)
{
}

void NetworkTransfer::stop()
{
    exitRequested.store (true);
    cancelTransfer();
    room.signal();
}

bool NetworkTransfer::threadShouldExit() const noexcept
{
    return exitRequested.load();
}

void NetworkTransfer::cancelTransfer()
{
    const juce::ScopedLock hold (streamLock);
    if (webStream != nullptr)
        webStream->cancel();
}

NetworkTransfer::Wait NetworkTransfer::waitForAnswer (int timeoutMs, const StopQuery& shouldStop)
{
    const auto deadline = now() + timeoutMs;

    for (;;)
    {
        {
            const juce::ScopedLock hold (lock);
            if (answerKnown)
                return wasAnswered ? Wait::answered : Wait::noAnswer;
        }

        if (asked (shouldStop))
            return Wait::stopped;

        if (! waitBefore (arrived, deadline))
            return Wait::timedOut;
    }
}

int NetworkTransfer::statusCode() const
{
    const juce::ScopedLock hold (lock);
    return status;
}

juce::int64 NetworkTransfer::announcedLength() const
{
    const juce::ScopedLock hold (lock);
    return length;
}

NetworkTransfer::Piece NetworkTransfer::take (void* buffer, int maxBytes, int& count, int stallMs, const StopQuery& shouldStop)
{
    count = 0;
    const auto deadline = now() + stallMs;

    for (;;)
    {
        {
            const juce::ScopedLock hold (lock);

            if (received.getSize() > 0)
            {
                count = (int) juce::jmin ((size_t) juce::jmax (0, maxBytes), received.getSize());
                received.copyTo (buffer, 0, (size_t) count);
                received.removeSection (0, (size_t) count);
                room.signal();
                return Piece::data;
            }

            if (ended)
                return endedBroken ? Piece::broken : Piece::end;
        }

        if (asked (shouldStop))
            return Piece::stopped;

        if (! waitBefore (arrived, deadline))
            return Piece::stalled;
    }
}

void NetworkTransfer::run()
{
    auto input = open();

    bool answered = false;
    {
        const juce::ScopedLock hold (lock);
        answered = wasAnswered;
    }

    if (input != nullptr && answered)
        pump (*input);

    publishEnd (input == nullptr || ! answered || endedInError (*input) || threadShouldExit());

    {
        const juce::ScopedLock hold (streamLock);
        webStream = nullptr;
    }
    input.reset();
    finished.signal();
}

std::unique_ptr<juce::InputStream> NetworkTransfer::open()
{
    if (url.isLocalFile())
    {
        auto file = url.getLocalFile().createInputStream();
        publishAnswer (file != nullptr, 0, file != nullptr ? file->getTotalLength() : -1);
        return file;
    }

    if (! webTransportPresent())
    {
        publishAnswer (false, 0, -1);
        return nullptr;
    }

    auto web = std::make_unique<juce::WebInputStream> (url, false);
    web->withNumRedirectsToFollow (redirectLimit);

    {
        // A cancel that came first must not be missed: the stream becomes
        // cancellable only while the exit flag is still down.
        const juce::ScopedLock hold (streamLock);
        if (threadShouldExit())
        {
            publishAnswer (false, 0, -1);
            return nullptr;
        }
        webStream = web.get();
    }

    web->connect (nullptr);

    // Without an HTTP status the transport reached no server, unless the
    // address needed none and was read without error.
    const auto code = web->getStatusCode();
    publishAnswer (code != 0 || ! web->isError(), code, web->getTotalLength());
    return web;
}

void NetworkTransfer::pump (juce::InputStream& input)
{
    juce::HeapBlock<char> piece (largestPiece);
    int pieceSize = smallestPiece;

    while (waitForRoom())
    {
        const auto started = now();
        const auto count = input.read (piece, pieceSize);
        if (count <= 0)
            break;

        {
            const juce::ScopedLock hold (lock);
            received.append (piece, (size_t) count);
        }
        arrived.signal();

        if (input.isExhausted())
            break;

        pieceSize = nextPieceSize (pieceSize, now() - started);
    }
}

bool NetworkTransfer::waitForRoom()
{
    while (! threadShouldExit())
    {
        {
            const juce::ScopedLock hold (lock);
            if (received.getSize() < maxQueuedBytes)
                return true;
        }

        room.wait (waitSliceMs);
    }

    return false;
}

void NetworkTransfer::publishAnswer (bool answered, int statusCode, juce::int64 announced)
{
    {
        const juce::ScopedLock hold (lock);
        answerKnown = true;
        wasAnswered = answered;
        status = statusCode;
        length = announced;
    }
    arrived.signal();
}

void NetworkTransfer::publishEnd (bool broken)
{
    {
        const juce::ScopedLock hold (lock);
        answerKnown = true;
        ended = true;
        endedBroken = broken;
    }
    arrived.signal();
}
} // namespace quenvar
