#pragma once

#include "BankInstaller.h"

#include <juce_core/juce_core.h>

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
// (the transport's own poll interval).
class NetworkReader : private juce::Thread
{
public:
    NetworkReader (const juce::String& address, int redirectLimit);
    ~NetworkReader() override;

    enum class Wait
    {
        answered, // headers are in (or a local file opened); see statusCode()
        noAnswer, // no connection, or the connection ended without an answer
        timedOut, // nothing within the time allowed
        stopped, // the stop query said so
    };

    // Waits until the server has answered or the attempt has failed.
    Wait waitForAnswer (int timeoutMs, const StopQuery& shouldStop);

    // The answer's HTTP status; 0 for a local file or when there was none.
    int statusCode() const;

    // The answer's Content-Length; -1 when it announced none.
    juce::int64 announcedLength() const;

    enum class Piece
    {
        data, // `count` bytes were copied
        end, // the answer ended as announced and everything was taken
        broken, // the answer ended early or in an error, everything taken
        stalled, // no byte arrived within the silence allowed
        stopped, // the stop query said so
    };

    // Takes up to `maxBytes` received bytes into `buffer`, waiting for some
    // for at most `stallMs`.
    Piece take (void* buffer, int maxBytes, int& count, int stallMs, const StopQuery& shouldStop);

    // How much the reader asks the framework for at a time. A web stream
    // returns only once the whole piece asked for is in, so pieces start
    // small, keeping a slow but moving transfer from looking silent, and grow
    // while they fill quickly, so that a fast transfer is not cut into a
    // great many reads (each of which shifts the framework's buffer).
    static constexpr int smallestPiece = 1024;
    static constexpr int largestPiece = 65536;

private:
    void run() override;
    std::unique_ptr<juce::InputStream> open();
    void pump (juce::InputStream& input);
    bool waitForRoom();
    void publishAnswer (bool answered, int status, juce::int64 length);
    void publishEnd (bool broken);
    void cancelTransfer();

    const juce::URL url;
    const int redirectLimit;

    juce::CriticalSection streamLock;
    juce::WebInputStream* webStream = nullptr; // under streamLock; owned by run()

    juce::CriticalSection lock;
    juce::MemoryBlock received; // under lock
    bool answerKnown = false; // under lock
    bool wasAnswered = false; // under lock
    bool ended = false; // under lock
    bool endedBroken = false; // under lock
    int status = 0; // under lock
    juce::int64 length = -1; // under lock

    juce::WaitableEvent arrived;
    juce::WaitableEvent room;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NetworkReader)
};
} // namespace quenvar
