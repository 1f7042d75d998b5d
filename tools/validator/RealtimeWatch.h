#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace quenvar::validate
{
// The host's side of the real-time watch: the interposer library
// (libvelmora-realtime-watch, preloaded with LD_PRELOAD) counts allocation,
// lock, wait, file and network calls made on a thread between enter() and
// leave(), keeping the call stack of each distinct one. Without the library
// (not preloaded, or not Linux) the watch is unavailable and enter/leave do
// nothing.
class RealtimeWatch
{
public:
    struct Stack
    {
        juce::String call; // "malloc", "pthread_mutex_lock", ...
        std::vector<void*> frames; // innermost first: the interposed call itself
        long count = 0;
    };

    RealtimeWatch();

    bool isAvailable() const noexcept { return enterFunction != nullptr; }

    // Around processBlock, on the audio thread; allocate nothing, wait on
    // nothing.
    void enter() const noexcept;
    void leave() const noexcept;

    // Forgets what was seen so far.
    void reset() const;

    // Every distinct stack seen since the last reset, with its count.
    std::vector<Stack> getStacks() const;

    // Stacks not kept for want of room (their calls were still counted).
    long getLostStacks() const;

private:
    using Action = void (*)();
    using StackReader = bool (*) (int, const char**, void* const**, int*, long*);

    Action enterFunction = nullptr;
    Action leaveFunction = nullptr;
    Action resetFunction = nullptr;
    int (*slotCountFunction)() = nullptr;
    StackReader stackFunction = nullptr;
    long (*lostFunction)() = nullptr;
};
} // namespace quenvar::validate
