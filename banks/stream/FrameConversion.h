#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quenvar
{
// A decoded sample value (-1..+1) as a 16-bit frame, rounded to the nearest
// unit. Whole decoding and streaming both convert through here, so a
// streamed recording holds exactly the frames of a decoded one.
inline int16_t toSixteenBitFrame (float x) noexcept
{
    const float scaled = std::round (x * 32767.0f);
    return (int16_t) std::clamp (scaled, -32768.0f, 32767.0f);
}
} // namespace quenvar
