#pragma once

#include "PluginUnderTest.h"
#include "ValidationReport.h"

namespace quenvar::validate
{
// Two instances side by side in one process: their parameters and programs
// are their own, one plays notes on its audio thread while the other idles
// on another and stays silent, and both editors can be open together.
void checkTwoInstances (PluginUnderTest& plugin, bool expectSound, ValidationReport& report);
} // namespace quenvar::validate
