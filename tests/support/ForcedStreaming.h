#pragma once

#include "banks/model/SF2File.h"
#include "banks/stream/StreamSettings.h"

namespace quenvar::test
{
// For as long as it lives, banks loaded stream whatever their size, with a
// head of `headSeconds` (or, with `stream` false, every bank is held
// whole). Restores the process's settings, takes away any slow-disk pause
// and releases unused bodies when it goes.
class ForcedStreaming
{
public:
    explicit ForcedStreaming (double headSeconds = 0.05, bool stream = true);
    ~ForcedStreaming();

private:
    StreamSettings saved;

    JUCE_DECLARE_NON_COPYABLE (ForcedStreaming)
};

// Waits (up to ten seconds) until every body the bank's sounding voices
// asked for is read; false if that did not happen.
bool waitForBodies (const SF2File& bank);
} // namespace quenvar::test
