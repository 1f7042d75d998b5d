/*
 * A thread loop that builds, then sleeps until it is notified.
 */
#include "processor/LectorPreset.h"

namespace quenvar
{
LectorPreset::LectorPreset (Instrument& instrumentToBuildFor) :
    juce::Thread ("Lector de presets SFZ"), instrument (instrumentToBuildFor)
{
}

LectorPreset::~LectorPreset()
{
    stopThread (5000);
}

void LectorPreset::selectionChanged()
{
    notify();
}

void LectorPreset::run()
{
    while (! threadShouldExit())
    {
        instrument.buildPartInstruments();
        // Sleeps with no timeout; a notify raised during a build stays set, so this wait returns
        // at once.
        wait (-1);
    }
}
} // namespace quenvar
