/*
 * Binds the watch to the interposer library's exported C functions, which are looked up once at
 * construction among everything already loaded into the process. Each member call then either goes
 * through those functions or does nothing. enterFunction doubles as the availability flag for
 * every method.
 */
#include "RealtimeWatch.h"

#if JUCE_LINUX
#include <dlfcn.h>
#endif

namespace quenvar::validate
{
namespace
{
template <typename Function>
Function findExported (const char* name)
{
#if JUCE_LINUX
    // RTLD_DEFAULT searches the process's global symbols, so only a library loaded before this
    // lookup, such as a preloaded one, is found.
    return reinterpret_cast<Function> (dlsym (RTLD_DEFAULT, name));
#else
    juce::ignoreUnused (name);
    return nullptr;
#endif
}
} // namespace

RealtimeWatch::RealtimeWatch()
{
    // Only enterFunction is cleared below, since isAvailable, enter and leave all test it alone.
    enterFunction = findExported<Action> ("velmora_realtime_enter");
    leaveFunction = findExported<Action> ("velmora_realtime_leave");
    resetFunction = findExported<Action> ("velmora_realtime_reset");
    slotCountFunction = findExported<int (*)()> ("velmora_realtime_stack_slots");
    stackFunction = findExported<StackReader> ("velmora_realtime_stack");
    lostFunction = findExported<long (*)()> ("velmora_realtime_lost_stacks");

    // All or nothing: a half-found library is treated as absent.
    if (leaveFunction == nullptr || resetFunction == nullptr || slotCountFunction == nullptr || stackFunction == nullptr
        || lostFunction == nullptr)
        enterFunction = nullptr;
}

void RealtimeWatch::enter() const noexcept
{
    if (enterFunction != nullptr)
        enterFunction();
}

void RealtimeWatch::leave() const noexcept
{
    // Testing enterFunction is enough, because the constructor leaves it set only when
    // leaveFunction was found too.
    if (enterFunction != nullptr)
        leaveFunction();
}

void RealtimeWatch::reset() const
{
    if (isAvailable())
        resetFunction();
}

std::vector<RealtimeWatch::Stack> RealtimeWatch::getStacks() const
{
    std::vector<Stack> stacks;
    if (! isAvailable())
        return stacks;

    for (int slot = 0; slot < slotCountFunction(); ++slot)
    {
        const char* call = nullptr;
        void* const* frames = nullptr;
        int depth = 0;
        long count = 0;
        // Slots that the reader reports as empty are skipped; the first depth frames are copied
        // into the Stack's own vector.
        if (stackFunction (slot, &call, &frames, &depth, &count))
            stacks.push_back ({ juce::String (call), std::vector<void*> (frames, frames + depth), count });
    }
    return stacks;
}

long RealtimeWatch::getLostStacks() const
{
    return isAvailable() ? lostFunction() : 0;
}
} // namespace quenvar::validate
