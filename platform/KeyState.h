#pragma once

namespace quenvar::platform
{
// Whether a key (given as its upper-case character) is held down right now,
// as the windowing system reports it.
bool isKeyCurrentlyDown (int keyCode);

// Replaces the query for tests, which have no real keyboard; nullptr restores
// the real one.
using KeyStateQuery = bool (*) (int keyCode);
void setKeyStateQueryForTesting (KeyStateQuery query);
} // namespace quenvar::platform
