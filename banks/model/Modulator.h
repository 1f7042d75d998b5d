#pragma once

#include <cstdint>
#include <tuple>

namespace quenvar
{
// One SoundFont modulator as the file states it: a source (controller and
// curve packed as the file packs them), the generator it drives, its amount,
// a second source scaling the amount, and the transform of the product.
// Plain data; the voice turns it into a contribution per control block.
struct Modulator
{
    uint16_t source = 0;
    uint16_t destination = 0;
    int16_t amount = 0;
    uint16_t amountSource = 0;
    uint16_t transform = 0;

    // Two modulators are the same modulator, for overriding, when their
    // sources and destination agree; amount and transform may differ.
    bool sameAs (const Modulator& other) const
    {
        return source == other.source && destination == other.destination && amountSource == other.amountSource;
    }

    bool operator== (const Modulator& other) const { return sameAs (other) && amount == other.amount && transform == other.transform; }
    bool operator<(const Modulator& other) const;
};

inline bool Modulator::operator<(const Modulator& other) const
{
    return std::tie (source, destination, amount, amountSource, transform)
           < std::tie (other.source, other.destination, other.amount, other.amountSource, other.transform);
}
} // namespace quenvar
