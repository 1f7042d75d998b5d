#include "MessageLoop.h"

#include <juce_events/juce_events.h>

namespace juce
{
// One step of JUCE's message loop; its headers keep it private.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace quenvar::test
{
void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    do
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        if (milliseconds > 0)
            juce::Thread::sleep (2);
    } while (juce::Time::getMillisecondCounter() < end);
}
} // namespace quenvar::test
