/*
 * Decides which of a note's chosen layers actually sound under SFZ playing conditions.
 * keepSfzLayersThatSound first tests each layer's trigger, channel, pitch-wheel and keyswitch
 * conditions. Only for a layer that passes does it advance that region's sequence counter in the
 * play state. It keeps the layer when the counter says it is its turn and the note's random value
 * lies in its range. isSfzKeyswitch tells whether a key acts as a keyswitch for any region.
 */
#include "SfzConditions.h"

namespace quenvar
{
namespace
{
bool triggerFits (SfzTrigger trigger, const SfzNoteMoment& moment, const SfzPlayState& state) noexcept
{
    using Kind = SfzNoteMoment::Kind;
    switch (trigger)
    {
        case SfzTrigger::attack:
            return moment.kind == Kind::noteOn;
        case SfzTrigger::first:
            // The trigger first sounds only when no key is down on the channel; legato sounds only
            // when some key is.
            return moment.kind == Kind::noteOn && state.keysDown (moment.channel) == 0;
        case SfzTrigger::legato:
            return moment.kind == Kind::noteOn && state.keysDown (moment.channel) > 0;
        case SfzTrigger::release:
            // A note-off held by the sustain pedal waits for the pedal to come up; releaseKey
            // answers every note-off, pedal or not.
            return (moment.kind == Kind::noteOff && ! moment.sustained) || moment.kind == Kind::pedalUp;
        case SfzTrigger::releaseKey:
            return moment.kind == Kind::noteOff;
    }
    return false;
}

// Before any keyswitch is pressed, the instrument's default stands in.
bool keyswitchFits (const SfzRegionExtras& x, const SfzNoteMoment& moment, const SfzPlayState& state) noexcept
{
    // A negative value means the condition is not used.
    if (x.swLast >= 0)
    {
        const int last = state.lastKeyswitch() >= 0 ? state.lastKeyswitch() : x.swDefault;
        if (last != x.swLast)
            return false;
    }
    if (x.swDown >= 0 && ! state.isKeyDown (moment.channel, x.swDown))
        return false;
    if (x.swUp >= 0 && state.isKeyDown (moment.channel, x.swUp))
        return false;
    // Example: swLast 24, with no keyswitch pressed yet and swDefault 24, fits.
    return x.swPrevious < 0 || state.previousKey() == x.swPrevious;
}

bool fitsBeforeSequence (const SfzRegionExtras& x, const SfzNoteMoment& moment, const SfzPlayState& state) noexcept
{
    return triggerFits (x.trigger, moment, state)
           && x.loChan <= moment.channel && moment.channel <= x.hiChan
           && x.loBend <= moment.pitchWheel && moment.pitchWheel <= x.hiBend
           && keyswitchFits (x, moment, state);
}

// hirand is exclusive, except that 1 takes in the top of the range.
bool randomFits (const SfzRegionExtras& x, float random) noexcept
{
    // Example: with hirand 1.0, a random value of 1.0 still fits; with hirand 0.75, a value of
    // exactly 0.75 does not.
    return x.loRand <= random && (random < x.hiRand || x.hiRand >= 1.0f);
}

bool hasNarrowKeyswitchRange (const SfzRegionExtras& x) noexcept
{
    // The full range 0..127 counts as no keyswitch range, so it does not claim every key.
    return x.swLoKey > 0 || x.swHiKey < 127;
}
} // namespace

bool isSfzKeyswitch (const RegionList& regions, int key) noexcept
{
    for (const auto& region : regions)
    {
        const auto& x = region.sfz();
        if (key == x.swLast || key == x.swDown || key == x.swUp)
            return true;
        if (hasNarrowKeyswitchRange (x) && x.swLoKey <= key && key <= x.swHiKey)
            return true;
    }
    return false;
}

void keepSfzLayersThatSound (NoteLayers& layers,
                             const RegionList& regions,
                             const SfzNoteMoment& moment,
                             SfzPlayState& state) noexcept
{
    int kept = 0;
    for (int i = 0; i < layers.count; ++i)
    {
        const auto& region = *layers.layers[(size_t) i].region;
        const auto& x = region.sfz();
        // A region that fails here never advances its sequence counter.
        if (! fitsBeforeSequence (x, moment, state))
            continue;

        const auto count = state.advanceSequence (regions, region);
        // Example: with seqLength 3 and seqPosition 2, the layer sounds when the count modulo 3 is
        // 1.
        const bool itsTurn = (int) (count % (uint32_t) x.seqLength) == x.seqPosition - 1;
        if (itsTurn && randomFits (x, moment.random))
            layers.layers[(size_t) kept++] = layers.layers[(size_t) i];
    }
    layers.count = kept;
}
} // namespace quenvar
