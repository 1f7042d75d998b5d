#pragma once

#include "banks/stream/StreamSettings.h"

namespace quenvar
{
class UserSettings;

// The sample cache's settings as the user's settings.json gives them (any
// missing key keeps its default):
//   "sampleMemoryMB"     bodies kept in memory before unused ones go
//   "streamBanksFromMB"  banks at least this big stream
//   "keepBanksWhole"     true: every bank whole in memory, nothing streams
//   "streamHeadSeconds"  the part of each recording always in memory
//   "soundFontHeadSeconds"  the same for a SoundFont's samples
StreamSettings streamSettingsFrom (const UserSettings& settings);

// Reads the user's settings and gives them to the process's sample cache;
// on Windows also has the cache let go of a bank's files before the
// installer moves its folder.
void applyUserStreamSettings();
} // namespace quenvar
