#pragma once

#include <cstddef>
#include <cstdint>

namespace quenvar::render
{
// Walks a track's events from `start` and returns the position just after
// its end-of-track event, or where the events stop making sense, or `size`
// when the file ends first. Only the events' lengths are read: this finds
// where a track whose stated length is wrong really ends.
size_t findTrackEnd (const uint8_t* data, size_t size, size_t start);
} // namespace quenvar::render
