#pragma once

#include "banks/stream/SampleStream.h"

#include <utility>

namespace quenvar
{
// A voice's claim on a streamed recording, from its note's start to its
// end: counts the voice as a user (its body stays and is asked for) and
// lets go when reset, destroyed or moved from. Lock-free; for the audio
// thread.
class StreamUse
{
public:
    StreamUse() noexcept = default;
    explicit StreamUse (SampleStream* streamToUse) noexcept : stream (streamToUse)
    {
        if (stream != nullptr)
            stream->acquire();
    }
    ~StreamUse() { reset(); }

    StreamUse (StreamUse&& other) noexcept : stream (std::exchange (other.stream, nullptr)) {}
    StreamUse& operator= (StreamUse&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            stream = std::exchange (other.stream, nullptr);
        }
        return *this;
    }
    StreamUse (const StreamUse&) = delete;
    StreamUse& operator= (const StreamUse&) = delete;

    void reset() noexcept
    {
        if (stream != nullptr)
            std::exchange (stream, nullptr)->release();
    }

    SampleStream* get() const noexcept { return stream; }

private:
    SampleStream* stream = nullptr;
};
} // namespace quenvar
