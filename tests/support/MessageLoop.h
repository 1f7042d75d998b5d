#pragma once

namespace quenvar::test
{
// Runs the message loop for a while (0: until the queue is empty), as the
// application's message thread would.
void runMessageLoop (int milliseconds);
} // namespace quenvar::test
