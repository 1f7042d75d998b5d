#pragma once

namespace quenvar::validate
{
// Runs the message thread's loop for a while, as a host's event loop would:
// through the framework's modal loop where it is compiled in (the
// validator), else one message at a time (a program linking the
// instrument's library, whose JUCE has no modal loops).
void pumpMessages (int milliseconds);
} // namespace quenvar::validate
