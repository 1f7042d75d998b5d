#pragma once

#include "PluginUnderTest.h"
#include "ValidationReport.h"

namespace quenvar::validate
{
// Plays a chord at 44.1, 48 and 96 kHz in blocks of fixed sizes from 1 to
// 4096 samples and in blocks of changing size, re-preparing the plug-in for
// each: no NaN, infinity or denormal may come out, a fresh instance stays
// exactly silent while idle, and (when a bank is available) the notes sound.
void checkRendering (PluginUnderTest& plugin, bool expectSound, ValidationReport& report);
} // namespace quenvar::validate
