#include "FolderMove.h"

namespace quenvar
{
namespace
{
FolderMoveAttempt& replacementAttempt()
{
    static FolderMoveAttempt attempt;
    return attempt;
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
    if (attemptMove (from, to))
        return true;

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

void setFolderMoveAttemptForTesting (FolderMoveAttempt attempt)
{
    replacementAttempt() = std::move (attempt);
}
} // namespace quenvar
