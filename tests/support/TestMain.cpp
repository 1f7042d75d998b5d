#include "TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Every test program runs inside its own temporary home, so that nothing a
// test does (or forgets to clean up) can reach the real user's folders, and
// with JUCE's message machinery initialised as in the real application.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    quenvar::test::TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
