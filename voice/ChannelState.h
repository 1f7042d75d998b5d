#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace quenvar
{
// What one MIDI channel's controller messages have set: the 128
// controllers, the pitch wheel, channel and polyphonic pressure, and the
// registered parameters chosen through RPN and set by data entry (CC6/38)
// or increment/decrement (CC96/97): pitch-bend range (RPN 0), fine tuning
// (RPN 1) and coarse tuning (RPN 2). The last non-registered parameter set
// is kept for instruments that read one.
//
// Written only by the audio thread as messages arrive; read by voices at any
// time. Every value is a relaxed atomic of its own, so a reader takes no
// lock and allocates nothing, and never sees half a value.
class ChannelState
{
public:
    static constexpr int wheelCentre = 8192;
    static constexpr int noParameter = -1;

    ChannelState() noexcept;

    // Power-on values: every controller 0 except volume 100, pan and balance
    // 64, expression 127 and the parameter numbers at "none" (127); wheel
    // centred, no pressure, bend range 2 semitones, no tuning offset.
    void resetToPowerOn() noexcept;

    // Reset all controllers (CC121) as MIDI's recommended practice says:
    // modulation, the pedals and every other plain controller to 0,
    // expression to 127, the parameter numbers to "none", wheel centred,
    // pressures 0. Bank select, volume, balance, pan, the sound and effect
    // controllers (70-79, 91-95), the mode messages and the registered
    // parameters' values keep what they were set to.
    void resetAllControllers() noexcept;

    void controllerChanged (int number, int value) noexcept;
    void pitchWheelMoved (int value) noexcept
    {
        wheel.store ((int16_t) clamp14 (value), relaxed);
        changed();
    }
    void channelPressureChanged (int value) noexcept
    {
        pressure.store ((uint8_t) clamp7 (value), relaxed);
        changed();
    }
    void polyPressureChanged (int note, int value) noexcept;

    int controller (int number) const noexcept;
    // Whether a message has set the controller since power-on; until then an
    // instrument may start it at a value of its own.
    bool controllerWasSet (int number) const noexcept;
    int pitchWheel() const noexcept { return wheel.load (relaxed); }
    int channelPressure() const noexcept { return pressure.load (relaxed); }
    int polyPressure (int note) const noexcept;

    // RPN 0: MSB semitones, LSB cents.
    int pitchBendRangeCents() const noexcept;
    // RPN 1, 14 bits centred on 8192: -100 to almost +100 cents.
    double fineTuningCents() const noexcept;
    // RPN 2, MSB centred on 64: whole semitones.
    int coarseTuningSemitones() const noexcept;

    // The wheel over its range plus both tunings, in cents.
    double pitchOffsetCents() const noexcept;

    // Scale/octave tuning: an offset in cents for each pitch class (C = 0),
    // the same in every octave; 0 until a tuning message sets it. Only a
    // power-on reset clears it.
    void setOctaveTuning (const std::array<float, 12>& cents) noexcept;
    float octaveTuningCents (int key) const noexcept { return octaveTuning[(size_t) (((key % 12) + 12) % 12)].load (relaxed); }

    // The last non-registered parameter that data entry set, and its 14-bit
    // value; noParameter before any.
    int lastNrpnNumber() const noexcept { return nrpnNumber.load (relaxed); }
    int lastNrpnValue() const noexcept { return nrpnValue.load (relaxed); }

    // Counts the messages the channel has taken (any value may have moved
    // with each), so a voice that has followed the channel at one count
    // knows that nothing it reads has moved while the count stays.
    uint32_t changeCount() const noexcept { return changes.load (relaxed); }

private:
    static constexpr auto relaxed = std::memory_order_relaxed;
    enum class Selected : uint8_t
    {
        none,
        registered,
        nonRegistered
    };

    void changed() noexcept { changes.store (changes.load (relaxed) + 1, relaxed); }

    static int clamp7 (int value) noexcept { return value < 0 ? 0 : (value > 127 ? 127 : value); }
    static int clamp14 (int value) noexcept { return value < 0 ? 0 : (value > 16383 ? 16383 : value); }

    void selectParameter (Selected kind) noexcept;
    void dataEntry (int number, int value) noexcept;
    void dataStep (int direction) noexcept;
    int selectedNumber() const noexcept;
    int parameterValue (int number) const noexcept;
    void setParameterValue (int number, int value) noexcept;

    std::array<std::atomic<uint8_t>, 128> controllers;
    std::array<std::atomic<bool>, 128> controllersSet;
    std::array<std::atomic<uint8_t>, 128> polyPressures;
    std::atomic<int16_t> wheel { wheelCentre };
    std::atomic<uint8_t> pressure { 0 };
    std::atomic<Selected> selected { Selected::none };

    // The registered parameters' 14-bit values, indexed by RPN number.
    std::array<std::atomic<int16_t>, 3> registered;
    std::atomic<int> nrpnNumber { noParameter };
    std::atomic<int> nrpnValue { 0 };
    std::array<std::atomic<float>, 12> octaveTuning;
    std::atomic<uint32_t> changes { 0 };
};
} // namespace quenvar
