/*
 * Moves a folder, retrying a refused rename: the registered listener hears of it first, then one
 * attempt runs plus up to five more after waits that double, each attempt using the test
 * replacement when one is set.
 */
#include "FolderMove.h"

#include <mutex>

namespace quenvar
{
namespace
{
FolderMoveAttempt& replacementAttempt()
{
    static FolderMoveAttempt attempt;
    return attempt;
}

std::mutex listenerLock;

FolderMoveListener& beforeMove()
{
    static FolderMoveListener listener;
    return listener;
}

void announceMove (const juce::File& folder)
{
    const std::lock_guard<std::mutex> guard (listenerLock);
    // The listener runs while the mutex is held, so setting a new one waits until it returns.
    if (const auto& listener = beforeMove())
        listener (folder);
}

bool attemptMove (const juce::File& from, const juce::File& to)
{
    if (const auto& replacement = replacementAttempt())
        return replacement (from, to);
    return from.moveFileTo (to);
}

// The waits before each further attempt, in milliseconds.
constexpr int retryDelaysMs[] = { 50, 100, 200, 400, 800 };
} // namespace

bool moveFolder (const juce::File& from, const juce::File& to)
{
    // Announced once, before the first attempt, and not again before the retries.
    announceMove (from);
    if (attemptMove (from, to))
        return true;

    // The five waits add up to 1,550 ms.
    for (const int delay : retryDelaysMs)
    {
        // Nothing to move any more: no later attempt can succeed.
        if (! from.exists())
            return false;
        juce::Thread::sleep (delay);
        if (attemptMove (from, to))
            return true;
    }
    return false;
}

void setBeforeFolderMove (FolderMoveListener listener)
{
    const std::lock_guard<std::mutex> guard (listenerLock);
    beforeMove() = std::move (listener);
}

void setFolderMoveAttemptForTesting (FolderMoveAttempt attempt)
{
    replacementAttempt() = std::move (attempt);
}
} // namespace quenvar
