#pragma once

#include "DownloadState.h"

#include <juce_core/juce_core.h>

namespace quenvar
{
// The status line for the download worker's published status, in the
// current language. `error` matters only in the failed state (a state
// beyond the known ones counts as failed); the byte counts only while
// downloading, `progress` (0.0 to 1.0) only while installing. Idle gives the
// empty text.
juce::String downloadStatusText (DownloadState state,
                                 DownloadError error,
                                 juce::int64 downloadedBytes,
                                 juce::int64 totalBytes,
                                 double progress);
} // namespace quenvar
