#include "SincKernel.h"

#include <array>
#include <cmath>

namespace quenvar
{
namespace
{
constexpr double cutoff = 0.45; // of the recording's rate
constexpr double kaiserBeta = 10.0;

// The modified Bessel function of the first kind, order 0, by its series.
double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 50 && term > 1.0e-17 * sum; ++k)
    {
        const double half = x / (2.0 * k);
        term *= half * half;
        sum += term;
    }
    return sum;
}

// The windowed sinc at `distance` frames from the position.
double kernelAt (double distance)
{
    constexpr double halfWidth = SincKernel::taps / 2.0;
    const double r = distance / halfWidth;
    if (std::abs (r) >= 1.0)
        return 0.0;
    const double x = 2.0 * cutoff * distance;
    const double sinc = x == 0.0 ? 1.0 : std::sin (M_PI * x) / (M_PI * x);
    return sinc * besselI0 (kaiserBeta * std::sqrt (1.0 - r * r)) / besselI0 (kaiserBeta);
}

// The weights for a position `fraction` of a frame past the window's
// frame `before`, scaled to sum to one.
std::array<double, SincKernel::taps> weightsAt (double fraction)
{
    std::array<double, SincKernel::taps> w {};
    double sum = 0.0;
    for (int k = 0; k < SincKernel::taps; ++k)
        sum += w[(size_t) k] = kernelAt ((double) (k - SincKernel::before) - fraction);
    for (auto& x : w)
        x /= sum;
    return w;
}

std::array<SincKernel::Phase, SincKernel::phases> buildTable()
{
    std::array<SincKernel::Phase, SincKernel::phases> rows {};
    auto here = weightsAt (0.0);
    for (int p = 0; p < SincKernel::phases; ++p)
    {
        const auto next = weightsAt ((double) (p + 1) / SincKernel::phases);
        for (int k = 0; k < SincKernel::taps; ++k)
        {
            rows[(size_t) p].weight[k] = (float) here[(size_t) k];
            rows[(size_t) p].slope[k] = (float) (next[(size_t) k] - here[(size_t) k]);
        }
        here = next;
    }
    return rows;
}

} // namespace

const SincKernel::Phase* SincKernel::table() noexcept
{
    // Built when the first voice that reads by this kernel is made (never on
    // the audio thread), not at every start: a player that never uses it
    // would pay a millisecond of start-up for it.
    static const std::array<Phase, phases> rows = buildTable();
    return rows.data();
}
} // namespace quenvar
