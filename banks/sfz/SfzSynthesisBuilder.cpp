#include "banks/sfz/SfzSynthesisBuilder.h"

#include <algorithm>
#include <cmath>

namespace quenvar
{
namespace
{
// The filter's settings in the model's units: cutoff from hertz to absolute
// cents, resonance from decibels to centibels.
void applyFilter (const SfzRegionExtras& extras, RegionSynthesis& synthesis)
{
    synthesis.filterResponse = extras.filType;
    synthesis.filterCutoffCents = hertzToAbsoluteCents (extras.cutoff);
    synthesis.filterResonanceCb = extras.resonance * 10.0f;
    synthesis.filterKeytrackCents = extras.filKeytrack;
    synthesis.filterKeyCentre = extras.filKeycenter;
    synthesis.filterVeltrackCents = extras.filVeltrack;
}
} // namespace

float hertzToAbsoluteCents (double hertz)
{
    return (float) (1200.0 * std::log2 (std::max (hertz, 1.0) / 8.176));
}

void applySfzSynthesis (Region& region)
{
    const auto& extras = region.sfz();
    auto& synthesis = region.synthesis;
    const bool filtered = extras.cutoff >= 0.0f;
    if (filtered)
        applyFilter (extras, synthesis);

    const bool filterEnvelope = filtered && extras.filegDepth != 0.0f;
    const bool pitchEnvelope = extras.pitchegDepth != 0.0f;
    // The model has one modulation envelope. When both are given, the
    // filter envelope's shape drives both depths (the pitch envelope's
    // depth is kept, its stage times are not).
    if (filterEnvelope)
        synthesis.modEnvelope = extras.fileg;
    else if (pitchEnvelope)
        synthesis.modEnvelope = extras.pitcheg;

    if (filterEnvelope)
        synthesis.modEnvToFilterFc = extras.filegDepth;
    if (pitchEnvelope)
        synthesis.modEnvToPitch = extras.pitchegDepth;
}
} // namespace quenvar
