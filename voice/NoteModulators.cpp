/*
 * Prepares a note's modulators at note-on and keeps their per-target sums current. start maps each
 * generator to a voice target. It drops modulators that exactly match a default the controller
 * path already plays. It folds those that read only note-on values into fixed sums, and keeps up
 * to maxLive channel-dependent ones as live entries. follow re-evaluates only the live entries
 * whose raw inputs changed, and sum rebuilds the totals from the fixed sums plus the live values.
 * start must run first, because follow and sum rely on the fixed sums and baselines it sets.
 */
#include "voice/NoteModulators.h"

#include "banks/sf2/Sf2Modulators.h"
#include "banks/sf2/Sf2Numbers.h"
#include "voice/ModulatorEvaluator.h"

namespace quenvar
{
namespace
{
struct Destination
{
    ModulationTarget target;
    float scale;
};

// Where a generator lands in the voice, or false for one it does not model.
bool destinationOf (uint16_t generator, Destination& out) noexcept
{
    using T = ModulationTarget;
    switch (generator)
    {
        case sf2::pitch:
            out = { T::pitchCents, 1.0f };
            return true;
        case sf2::fineTune:
            out = { T::pitchCents, 1.0f };
            return true;
        case sf2::coarseTune:
            // Coarse tune counts semitones, so a contribution of 2 becomes 200 cents; fine tune
            // and pitch already count cents.
            out = { T::pitchCents, 100.0f };
            return true;
        case sf2::initialFilterFc:
            out = { T::cutoffCents, 1.0f };
            return true;
        case sf2::initialFilterQ:
            out = { T::resonanceCb, 1.0f };
            return true;
        case sf2::initialAttenuation:
            out = { T::attenuationCb, 1.0f };
            return true;
        case sf2::pan:
            // Pan's 0.1 % units are scaled by a tenth, so a contribution of 500 becomes 50.
            out = { T::pan, 0.1f };
            return true;
        case sf2::vibLfoToPitch:
            out = { T::vibLfoToPitch, 1.0f };
            return true;
        case sf2::modLfoToPitch:
            out = { T::modLfoToPitch, 1.0f };
            return true;
        case sf2::modEnvToPitch:
            out = { T::modEnvToPitch, 1.0f };
            return true;
        case sf2::modLfoToFilterFc:
            out = { T::modLfoToFilterFc, 1.0f };
            return true;
        case sf2::modEnvToFilterFc:
            out = { T::modEnvToFilterFc, 1.0f };
            return true;
        case sf2::modLfoToVolume:
            out = { T::modLfoToVolume, 1.0f };
            return true;
        default:
            return false;
    }
}

constexpr uint16_t volumeSource = 0x0587, expressionSource = 0x058b, panSource = 0x028a, wheelSource = 0x020e;

// The default modulator the controller path stands in for, that this one
// is the same modulator as; null when there is none.
const Modulator* controllerPathDefault (const Modulator& m) noexcept
{
    for (const auto& d : defaultModulators())
        if ((d.source == volumeSource || d.source == expressionSource || d.source == panSource || d.source == wheelSource)
            && d.sameAs (m))
            return &d;
    return nullptr;
}

int rawInput (uint16_t source, const ModulatorInputs& sources) noexcept
{
    return ModulatorEvaluator::rawValue (source, sources);
}
} // namespace

void NoteModulators::start (const ModulatorRun& run, const ModulatorInputs& atNoteOn) noexcept
{
    numLive = 0;
    liveTargets = 0;
    wheelReplaced = panControllerReplaced = false;
    fixedSums.fill (0.0f);

    auto powerOn = ModulatorInputs::of (nullptr, atNoteOn.key, atNoteOn.velocity);

    for (const auto& m : run)
    {
        Destination destination;
        if (! destinationOf (m.destination, destination))
            continue;

        const auto* standIn = controllerPathDefault (m);
        // An exact copy of such a default, amount and transform included, adds nothing beyond what
        // the controller path plays, so it is skipped.
        if (standIn != nullptr && standIn->amount == m.amount && standIn->transform == m.transform)
            continue;

        // The bank's own wheel or pan modulator plays in full in the place
        // of the controller path's.
        const bool replacesWheel = standIn != nullptr && standIn->source == wheelSource;
        const bool replacesPan = standIn != nullptr && standIn->source == panSource;
        // A wheel or pan match is played whole and flagged below, rather than kept as a difference
        // from its default.
        if (replacesWheel || replacesPan)
            standIn = nullptr;

        const bool fixed = ! ModulatorEvaluator::readsChannel (m.source) && ! ModulatorEvaluator::readsChannel (m.amountSource);
        // Modulators whose sources cannot change after note-on are evaluated once, with the
        // note-on inputs, into the fixed sums.
        if (fixed && standIn == nullptr)
        {
            fixedSums[(std::size_t) destination.target] += destination.scale * ModulatorEvaluator::contribution (m, atNoteOn);
            continue;
        }
        // Once maxLive entries are taken, further live modulators are left out.
        if (numLive >= maxLive)
            continue;

        // The replacement flags are set only for modulators actually kept as live entries.
        wheelReplaced = wheelReplaced || replacesWheel;
        panControllerReplaced = panControllerReplaced || replacesPan;
        auto& entry = live[(std::size_t) numLive++];
        entry = {};
        entry.modulator = m;
        entry.target = destination.target;
        entry.scale = destination.scale;
        if (standIn != nullptr)
        {
            entry.differenceOnly = true;
            entry.defaultAmount = standIn->amount;
            entry.defaultTransform = standIn->transform;
            // The baseline is the difference at power-on values, so the entry adds nothing while
            // the channel still holds reset controllers; evaluate subtracts it.
            entry.baseline = evaluate (entry, powerOn);
        }
        liveTargets |= bit (destination.target);
    }

    follow (atNoteOn);
    // follow re-sums only when a value moved, so sum is called here as well, to bring the fixed
    // sums into the totals.
    sum();
}

float NoteModulators::evaluate (const Live& entry, const ModulatorInputs& sources) const noexcept
{
    float value = ModulatorEvaluator::contribution (entry.modulator, sources);
    if (entry.differenceOnly)
    {
        auto standIn = entry.modulator;
        standIn.amount = entry.defaultAmount;
        standIn.transform = entry.defaultTransform;
        value -= ModulatorEvaluator::contribution (standIn, sources);
    }
    // Example: scale 100, a contribution of 0.5 and a baseline of 20 give 30.
    return entry.scale * value - entry.baseline;
}

bool NoteModulators::follow (const ModulatorInputs& now) noexcept
{
    bool moved = false;
    for (int i = 0; i < numLive; ++i)
    {
        auto& entry = live[(std::size_t) i];
        const int primary = rawInput (entry.modulator.source, now);
        const int secondary = rawInput (entry.modulator.amountSource, now);
        // Unchanged raw inputs mean an unchanged value, so the evaluation is skipped.
        if (primary == entry.primary && secondary == entry.secondary)
            continue;

        entry.primary = primary;
        entry.secondary = secondary;
        const float value = evaluate (entry, now);
        // A changed input that still gives the same value does not cause a re-sum.
        moved = moved || value != entry.value;
        entry.value = value;
    }

    if (moved)
        sum();
    return moved;
}

void NoteModulators::sum() noexcept
{
    // The totals are rebuilt from the fixed sums each time, so no live value is counted twice.
    sums = fixedSums;
    for (int i = 0; i < numLive; ++i)
        sums[(std::size_t) live[(std::size_t) i].target] += live[(std::size_t) i].value;
}
} // namespace quenvar
