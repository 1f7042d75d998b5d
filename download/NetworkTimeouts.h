#pragma once

namespace quenvar
{
// How long the download worker waits on the network before it gives up.
// A server that takes the connection and then says nothing, or stops
// sending halfway, would otherwise hold the worker for good.
struct NetworkTimeouts
{
    // From the request until the answer's headers are in.
    int connectionMs = 20000;

    // Longest silence allowed once the answer has begun.
    int stallMs = 30000;
};
} // namespace quenvar
