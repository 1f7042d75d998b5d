/*
 * Maps a region's SFZ filter and envelope extras onto its RegionSynthesis. The filter is set only
 * when a cutoff is given. At most one envelope shape is copied into the single modulation
 * envelope, the filter envelope first, while each envelope's depth goes to its own target.
 */
#include "SfzSynthesisBuilder.h"

#include <algorithm>
#include <cmath>

namespace quenvar
{
namespace
{
using Response = RegionSynthesis::FilterResponse;

Response responseOf (SfzFilterType type)
{
    switch (type)
    {
        case SfzFilterType::lowpass1Pole:
            return Response::lowpass1Pole;
        case SfzFilterType::lowpass2Pole:
            return Response::lowpass2Pole;
        case SfzFilterType::highpass1Pole:
            return Response::highpass1Pole;
        case SfzFilterType::highpass2Pole:
            return Response::highpass2Pole;
        case SfzFilterType::bandpass2Pole:
            return Response::bandpass2Pole;
        case SfzFilterType::bandreject2Pole:
            return Response::bandreject2Pole;
    }
    // Reached only for a value outside the enumerators, which then gets the two-pole lowpass.
    return Response::lowpass2Pole;
}

bool moves (const SfzEnvelope& envelope)
{
    // Only depth decides whether an envelope is used; one with zero depth is ignored whatever its
    // times are.
    return envelope.depth != 0.0f;
}

EnvelopeShape shapeOf (const SfzEnvelope& envelope)
{
    EnvelopeShape shape;
    // Percent becomes a 0..1 level: start=50 gives 0.5, and 150 is clamped to 1.
    shape.startLevel = std::clamp (envelope.start / 100.0f, 0.0f, 1.0f);
    shape.delay = envelope.delay;
    shape.attack = envelope.attack;
    shape.hold = envelope.hold;
    shape.decay = envelope.decay;
    shape.sustainLevel = std::clamp (envelope.sustain / 100.0f, 0.0f, 1.0f);
    shape.release = envelope.release;
    return shape;
}

void applyFilter (const SfzRegionExtras& x, RegionSynthesis& synthesis)
{
    synthesis.filterResponse = responseOf (x.filType);
    // A 440 Hz cutoff gives 1200 * log2(440 / 8.176), about 6900 cents.
    synthesis.filterCutoffCents = hertzToAbsoluteCents (x.cutoff);
    // Decibels times 10: a resonance of 3 dB gives 30.
    synthesis.filterResonanceCb = x.resonance * 10.0f;
    synthesis.filterKeytrackCents = x.filKeytrack;
    synthesis.filterKeyCentre = x.filKeycenter;
    synthesis.filterVeltrackCents = x.filVeltrack;
}
} // namespace

float hertzToAbsoluteCents (double hertz)
{
    // Frequencies below 1 Hz, zero and negative included, are taken as 1 Hz so that the logarithm
    // stays finite.
    return (float) (1200.0 * std::log2 (std::max (hertz, 1.0) / 8.176));
}

void applySfzSynthesis (Region& region)
{
    const auto& x = region.sfz();
    auto& synthesis = region.synthesis;
    const bool filtered = x.cutoff >= 0.0f;
    if (filtered)
        applyFilter (x, synthesis);

    // A filter envelope counts only when the filter is on, so fileg depth without a cutoff does
    // nothing.
    const bool filterEnvelope = filtered && moves (x.fileg);
    const bool pitchEnvelope = moves (x.pitcheg);
    // The model has one modulation envelope. When both are given, the
    // filter envelope's shape drives both depths (the pitch envelope's
    // depth is kept, its stage times are not).
    if (filterEnvelope)
        synthesis.modEnvelope = shapeOf (x.fileg);
    else if (pitchEnvelope)
        synthesis.modEnvelope = shapeOf (x.pitcheg);

    if (filterEnvelope)
        synthesis.modEnvToFilterFc = x.fileg.depth;
    if (pitchEnvelope)
        synthesis.modEnvToPitch = x.pitcheg.depth;
}
} // namespace quenvar
