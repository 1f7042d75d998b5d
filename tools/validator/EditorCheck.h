#pragma once

#include "PluginUnderTest.h"
#include "ValidationReport.h"

namespace quenvar::validate
{
// Opens and closes the editor in a window again and again while another
// thread plays notes through the same instance: every editor appears at the
// instrument's size, and the audio stays clean and keeps flowing.
void checkEditorWhileProcessing (PluginUnderTest& plugin, bool expectSound, ValidationReport& report);
} // namespace quenvar::validate
