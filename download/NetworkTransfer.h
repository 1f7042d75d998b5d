#pragma once

#include "BankInstaller.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace quenvar
{
// One address's answer, received by a thread that runs `run()` and handed
// to the download worker in pieces. It is shared by that thread and the
// reader that started it (NetworkReader), so that it outlives whichever of
// the two lets go first: a transfer blocked in the system's transport can be
// left to finish on its own, and nothing it touches goes away under it.
class NetworkTransfer
{
public:
    NetworkTransfer (const juce::String& address, int redirectLimit);

    enum class Wait
    {
        answered, // headers are in (or a local file opened); see statusCode()
        noAnswer, // no connection, or the connection ended without an answer
        timedOut, // nothing within the time allowed
        stopped, // the stop query said so
    };

    enum class Piece
    {
        data, // `count` bytes were copied
        end, // the answer ended as announced and everything was taken
        broken, // the answer ended early or in an error, everything taken
        stalled, // no byte arrived within the silence allowed
        stopped, // the stop query said so
    };

    // The receiving thread's whole work; `finished` is signalled at its end.
    void run();

    // Asks the receiving thread to end and cancels the transfer blocked in
    // the framework.
    void stop();

    Wait waitForAnswer (int timeoutMs, const StopQuery& shouldStop);
    int statusCode() const;
    juce::int64 announcedLength() const;
    Piece take (void* buffer, int maxBytes, int& count, int stallMs, const StopQuery& shouldStop);

    // How much the transfer asks the framework for at a time. A web stream
    // returns only once the whole piece asked for is in, so pieces start
    // small, keeping a slow but moving transfer from looking silent, and grow
    // while they fill quickly, so that a fast transfer is not cut into a
    // great many reads (each of which shifts the framework's buffer).
    static constexpr int smallestPiece = 1024;
    static constexpr int largestPiece = 65536;

    juce::WaitableEvent finished { true };

private:
    std::unique_ptr<juce::InputStream> open();
    void pump (juce::InputStream& input);
    bool waitForRoom();
    void publishAnswer (bool answered, int status, juce::int64 length);
    void publishEnd (bool broken);
    void cancelTransfer();
    bool threadShouldExit() const noexcept;

    const juce::URL url;
    const int redirectLimit;
    std::atomic<bool> exitRequested { false };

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NetworkTransfer)
};
} // namespace quenvar
