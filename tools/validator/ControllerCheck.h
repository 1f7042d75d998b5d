#pragma once

#include "PluginUnderTest.h"
#include "ValidationReport.h"

namespace quenvar::validate
{
// Controllers and pitch bend sent the way a host sends them (for VST3 that
// is through the hidden controller parameters, for LV2 through the MIDI
// port), with their effect measured in the sound: the pitch wheel at its top
// raises a held note by two semitones, the sustain pedal holds a released
// chord, "all notes off" releases a held one, expression and volume lower
// a held note along their curve, and pan moves it to either side. Without a bank only clean
// output is checked.
void checkControllers (PluginUnderTest& plugin, bool expectSound, ValidationReport& report);
} // namespace quenvar::validate
