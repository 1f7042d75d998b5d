#pragma once

#include "PluginUnderTest.h"
#include "ValidationReport.h"

namespace quenvar::validate
{
// Moves every parameter away from its default and selects another program,
// saves the state through the host interface, restores it into a new
// instance and saves that again: the values, the program and the saved
// bytes must all come back the same.
void checkStateRoundTrip (PluginUnderTest& plugin, ValidationReport& report);
} // namespace quenvar::validate
