/*
 * Checks a note's candidate layers against SFZ play conditions: the trigger kind, channel and
 * pitch-wheel ranges, and keyswitch state, then the round-robin sequence and the random range.
 * keepSfzLayersThatSound compacts the layers in place and keeps their order. Each region that
 * passes the first checks advances its counter in the shared play state before its turn and random
 * range are tested, so calling it changes state even for layers it drops. isSfzKeyswitch
 * separately tells whether a key belongs to any region's keyswitches.
 */
#include "voice/sfz/SfzConditions.h"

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
            // first fits only when no key is down on the note's channel, and legato only when at
            // least one is.
            return moment.kind == Kind::noteOn && state.keysDown (moment.channel) == 0;
        case SfzTrigger::legato:
            return moment.kind == Kind::noteOn && state.keysDown (moment.channel) > 0;
        case SfzTrigger::release:
            // release waits for the pedal when the note-off came under sustain, while releaseKey
            // fires at every note-off, sustained or not.
            return (moment.kind == Kind::noteOff && ! moment.sustained) || moment.kind == Kind::pedalUp;
        case SfzTrigger::releaseKey:
            return moment.kind == Kind::noteOff;
    }
    // Reached only by a trigger value outside the listed cases.
    return false;
}

// Before any keyswitch is pressed, the instrument's default stands in.
bool keyswitchFits (const SfzRegionExtras& extras, const SfzNoteMoment& moment, const SfzPlayState& state) noexcept
{
    if (extras.swLast >= 0)
    {
        // A negative lastKeyswitch means no keyswitch has been pressed yet, so swDefault is
        // compared with swLast instead.
        const int last = state.lastKeyswitch() >= 0 ? state.lastKeyswitch() : extras.swDefault;
        if (last != extras.swLast)
            return false;
    }
    if (extras.swDown >= 0 && ! state.isKeyDown (moment.channel, extras.swDown))
        return false;
    if (extras.swUp >= 0 && state.isKeyDown (moment.channel, extras.swUp))
        return false;
    // A negative sw value means that condition is not set and always passes.
    return extras.swPrevious < 0 || state.previousKey() == extras.swPrevious;
}

bool fitsBeforeSequence (const SfzRegionExtras& extras, const SfzNoteMoment& moment, const SfzPlayState& state) noexcept
{
    return triggerFits (extras.trigger, moment, state)
           && extras.loChan <= moment.channel && moment.channel <= extras.hiChan
           && extras.loBend <= moment.pitchWheel && moment.pitchWheel <= extras.hiBend
           && keyswitchFits (extras, moment, state);
}

// hirand is exclusive, except that 1 takes in the top of the range.
bool randomFits (const SfzRegionExtras& extras, float random) noexcept
{
    // With loRand 0 and hiRand 0.5, a draw of exactly 0.5 fails, but with hiRand 1 a draw of 1.0
    // passes.
    return extras.loRand <= random && (random < extras.hiRand || extras.hiRand >= 1.0f);
}

bool hasNarrowKeyswitchRange (const SfzRegionExtras& extras) noexcept
{
    // A range of 0..127 covers the whole keyboard and marks no key, while 24..35 makes those
    // twelve keys keyswitches.
    return extras.swLoKey > 0 || extras.swHiKey < 127;
}
} // namespace

bool isSfzKeyswitch (const RegionList& regions, int key) noexcept
{
    for (const auto& region : regions)
    {
        const auto& extras = region.sfz();
        if (key == extras.swLast || key == extras.swDown || key == extras.swUp)
            return true;
        if (hasNarrowKeyswitchRange (extras) && extras.swLoKey <= key && key <= extras.swHiKey)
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
        const auto& extras = region.sfz();
        if (! fitsBeforeSequence (extras, moment, state))
            continue;

        // Counted before the turn and random checks, so a region out of turn still moves its
        // sequence on.
        const auto count = state.advanceSequence (regions, region);
        // With seqLength 3 and seqPosition 2, the region plays when count % 3 is 1, for example at
        // counts 1, 4 and 7.
        const bool itsTurn = (int) (count % (uint32_t) extras.seqLength) == extras.seqPosition - 1;
        if (itsTurn && randomFits (extras, moment.random))
            layers.layers[(size_t) kept++] = layers.layers[(size_t) i];
    }
    layers.count = kept;
}
} // namespace quenvar
