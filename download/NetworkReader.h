#pragma once

#include "NetworkTransfer.h"

#include <memory>

namespace quenvar
{
// Receives the answer to one address on a thread of its own, so that the
// download worker never sits inside a blocking read: the framework's web
// streams read until the whole piece asked for has arrived, however long
// that takes. The worker instead waits for the answer and for each piece in
// short slices, and so notices a stop request or an overdue byte within one
// slice. Destroying the reader cancels the transfer still blocked in the
// framework and waits for its thread, which then ends within about a second
// (the transport's own poll interval). Where the transport may ignore the
// cancel (see the destructor), the thread is left to finish on its own.
class NetworkReader
{
public:
    NetworkReader (const juce::String& address, int redirectLimit);
    ~NetworkReader();

    using Wait = NetworkTransfer::Wait;
    using Piece = NetworkTransfer::Piece;

    // Waits until the server has answered or the attempt has failed.
    Wait waitForAnswer (int timeoutMs, const StopQuery& shouldStop);

    // The answer's HTTP status; 0 for a local file or when there was none.
    int statusCode() const;

    // The answer's Content-Length; -1 when it announced none.
    juce::int64 announcedLength() const;

    // Takes up to `maxBytes` received bytes into `buffer`, waiting for some
    // for at most `stallMs`.
    Piece take (void* buffer, int maxBytes, int& count, int stallMs, const StopQuery& shouldStop);

private:
    std::shared_ptr<NetworkTransfer> transfer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NetworkReader)
};
} // namespace quenvar
