#pragma once

#include "banks/model/RegionSynthesis.h"
#include "voice/ModulatorInputs.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace quenvar
{
// What a note's modulators add to the parts of the voice they drive, in
// those parts' units. The voice reads the sums; it never looks at a
// modulator itself.
enum class ModulationTarget : uint8_t
{
    pitchCents,
    cutoffCents,
    resonanceCb,
    attenuationCb,
    pan, // -50..+50, like a region's pan
    vibLfoToPitch,
    modLfoToPitch,
    modEnvToPitch,
    modLfoToFilterFc,
    modEnvToFilterFc,
    modLfoToVolume,
    count,
};

// The modulators of one sounding note. At note-on, those whose sources are
// fixed for the note (key, velocity) are summed once; the rest, which read
// the channel, are kept and re-evaluated only when a value they read has
// changed. Modulators of generators the voice does not model (effect sends,
// stage times) are left out. Fixed size: nothing is allocated.
//
// The channel's volume (CC7) and expression (CC11), its pan (CC10) and the
// pitch wheel reach every note through the voice's controller path already,
// with the curves the instrument uses for every bank. The standard's default
// modulators for these four are therefore not applied again.
//
// A bank's own pan or pitch wheel modulator, the same modulator as the
// default with another amount, takes that default's place: the voice then
// leaves the controller path's pan or bend out and the bank's modulator
// plays in full, so an amount of 0 turns the controller off and a negative
// one turns it round, as FluidSynth plays such banks. A bank's own volume
// or expression amount instead adds the difference between its modulator
// and the default, measured from the controller's power-on value: the
// controller path keeps the level a note starts at, and the bank's amount
// decides how far the controller then moves it.
class NoteModulators
{
public:
    static constexpr int maxLive = 64;

    void start (const ModulatorRun& run, const ModulatorInputs& atNoteOn) noexcept;

    // Re-evaluates the modulators whose sources changed. True when a sum
    // moved.
    bool follow (const ModulatorInputs& now) noexcept;

    float offset (ModulationTarget target) const noexcept { return sums[(std::size_t) target]; }

    // Whether a modulator that reads the channel drives the target: its sum
    // may change while the note sounds.
    bool drivesLive (ModulationTarget target) const noexcept { return (liveTargets & bit (target)) != 0; }

    int liveCount() const noexcept { return numLive; }

    // Whether a bank's own modulator took the place of the controller
    // path's pitch wheel bend, or of its pan controller.
    bool replacesWheel() const noexcept { return wheelReplaced; }
    bool replacesPanController() const noexcept { return panControllerReplaced; }

private:
    static uint32_t bit (ModulationTarget target) noexcept { return 1u << (unsigned) target; }

    struct Live
    {
        Modulator modulator;
        int16_t defaultAmount = 0; // of the default it overrides, when differenceOnly
        uint16_t defaultTransform = 0;
        bool differenceOnly = false;
        ModulationTarget target = ModulationTarget::pitchCents;
        float scale = 1.0f; // target units per generator unit
        int primary = -1, secondary = -1; // raw inputs last evaluated
        float value = 0.0f; // in target units
        float baseline = 0.0f; // what a difference adds at power-on, taken off
    };

    float evaluate (const Live& live, const ModulatorInputs& sources) const noexcept;
    void sum() noexcept;

    std::array<Live, maxLive> live {};
    int numLive = 0;
    uint32_t liveTargets = 0;
    bool wheelReplaced = false, panControllerReplaced = false;
    std::array<float, (std::size_t) ModulationTarget::count> fixedSums {};
    std::array<float, (std::size_t) ModulationTarget::count> sums {};
};
} // namespace quenvar
