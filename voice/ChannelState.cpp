/*
 * Keeps one MIDI channel's state in separate relaxed atomics. controllerChanged stores the clamped
 * 7-bit value and marks it set, then routes the parameter-number and data controllers through
 * selectParameter, dataEntry or dataStep. Those read and write the chosen registered or
 * non-registered parameter through selectedNumber, parameterValue and setParameterValue. Each
 * message bumps the change count, and readers turn the stored 14-bit parameter values into cents
 * and semitones.
 */
#include "ChannelState.h"

#include "ControllerCurves.h"

namespace quenvar
{
namespace
{
// From firstModeMessage (120) upward every number is a channel mode message.
enum Controller
{
    bankSelect = 0,
    modulation = 1,
    dataEntryMsb = 6,
    volume = 7,
    balance = 8,
    pan = 10,
    expression = 11,
    bankSelectLsb = 32,
    dataEntryLsb = 38,
    volumeLsb = 39,
    balanceLsb = 40,
    panLsb = 42,
    expressionLsb = 43,
    firstSoundController = 70,
    lastSoundController = 79,
    firstEffectDepth = 91,
    lastEffectDepth = 95,
    dataIncrement = 96,
    dataDecrement = 97,
    nrpnLsb = 98,
    nrpnMsb = 99,
    rpnLsb = 100,
    rpnMsb = 101,
    resetAll = 121,
    firstModeMessage = 120,
};

enum RegisteredParameter
{
    pitchBendRange = 0,
    fineTuning = 1,
    coarseTuning = 2,
};

// Both number controllers at 127 give (127 << 7) | 127 = 0x3fff, the null parameter; the same mask
// strips the non-registered flag from a selected number.
constexpr int nullParameter = 0x3fff;
// Set in selectedNumber's result so that a non-registered number stays apart from registered
// parameters 0 to 2.
constexpr int nonRegisteredFlag = 0x4000;
// Middle of the 14-bit range, the zero point of both tunings.
constexpr int centre14 = 0x2000;

// What the recommended practice for "reset all controllers" leaves alone.
bool keptByReset (int number) noexcept
{
    switch (number)
    {
        case bankSelect:
        case bankSelectLsb:
        case volume:
        case volumeLsb:
        case balance:
        case balanceLsb:
        case pan:
        case panLsb:
            return true;
        default:
            // The mode range includes resetAll itself, which controllerChanged handles before
            // anything is stored.
            return (number >= firstSoundController && number <= lastSoundController)
                   || (number >= firstEffectDepth && number <= lastEffectDepth) || number >= firstModeMessage;
    }
}
} // namespace

ChannelState::ChannelState() noexcept
{
    resetToPowerOn();
}

void ChannelState::resetToPowerOn() noexcept
{
    for (auto& value : controllers)
        value.store (0, relaxed);
    for (auto& set : controllersSet)
        set.store (false, relaxed);
    controllers[volume].store (100, relaxed);
    controllers[pan].store (64, relaxed);
    controllers[balance].store (64, relaxed);

    // MSB 2 semitones and LSB 0 cents give 256, which pitchBendRangeCents reads as 200.
    registered[pitchBendRange].store (2 << 7, relaxed);
    registered[fineTuning].store (centre14, relaxed);
    registered[coarseTuning].store (centre14, relaxed);
    nrpnNumber.store (noParameter, relaxed);
    nrpnValue.store (0, relaxed);
    for (auto& cents : octaveTuning)
        cents.store (0.0f, relaxed);

    // The reset completes the power-on values: expression and the parameter numbers at 127, wheel
    // centred, pressures 0, and the change count bumped.
    resetAllControllers();
}

void ChannelState::setOctaveTuning (const std::array<float, 12>& cents) noexcept
{
    for (size_t i = 0; i < cents.size(); ++i)
        octaveTuning[i].store (cents[i], relaxed);
    changed();
}

void ChannelState::resetAllControllers() noexcept
{
    // Only controllers outside keptByReset are cleared; controllersSet is left alone, so a cleared
    // controller still counts as set.
    for (int number = 0; number < 128; ++number)
        if (! keptByReset (number))
            controllers[(size_t) number].store (0, relaxed);

    controllers[expression].store (127, relaxed);
    controllers[expressionLsb].store (127, relaxed);
    // Parameter numbers at 127 name the null parameter, and selected is set to none to match.
    for (const int number : { nrpnLsb, nrpnMsb, rpnLsb, rpnMsb })
        controllers[(size_t) number].store (127, relaxed);
    selected.store (Selected::none, relaxed);

    wheel.store (wheelCentre, relaxed);
    pressure.store (0, relaxed);
    for (auto& value : polyPressures)
        value.store (0, relaxed);
    changed();
}

void ChannelState::controllerChanged (int number, int value) noexcept
{
    if (number < 0 || number > 127)
        return;

    value = clamp7 (value);
    // CC121 stores nothing of its own, so its value and set flag stay as they were.
    if (number == resetAll)
    {
        resetAllControllers();
        return;
    }
    // Stored before the dispatch, because selectParameter and selectedNumber read both halves of
    // the number back through controller.
    controllers[(size_t) number].store ((uint8_t) value, relaxed);
    controllersSet[(size_t) number].store (true, relaxed);

    switch (number)
    {
        case rpnMsb:
        case rpnLsb:
            selectParameter (Selected::registered);
            break;
        case nrpnMsb:
        case nrpnLsb:
            selectParameter (Selected::nonRegistered);
            break;
        case dataEntryMsb:
        case dataEntryLsb:
            dataEntry (number, value);
            break;
        case dataIncrement:
            dataStep (1);
            break;
        case dataDecrement:
            dataStep (-1);
            break;
        default:
            break;
    }
    changed();
}

void ChannelState::polyPressureChanged (int note, int value) noexcept
{
    if (note >= 0 && note < 128)
        polyPressures[(size_t) note].store ((uint8_t) clamp7 (value), relaxed);
    changed();
}

int ChannelState::controller (int number) const noexcept
{
    return number >= 0 && number < 128 ? controllers[(size_t) number].load (relaxed) : 0;
}

bool ChannelState::controllerWasSet (int number) const noexcept
{
    return number >= 0 && number < 128 && controllersSet[(size_t) number].load (relaxed);
}

int ChannelState::polyPressure (int note) const noexcept
{
    return note >= 0 && note < 128 ? polyPressures[(size_t) note].load (relaxed) : 0;
}

int ChannelState::pitchBendRangeCents() const noexcept
{
    const int value = registered[pitchBendRange].load (relaxed);
    // Example: MSB 2 and LSB 50 make 306, which gives 2 * 100 + 50 = 250 cents.
    return (value >> 7) * 100 + (value & 0x7f);
}

double ChannelState::fineTuningCents() const noexcept
{
    // 0 gives -100 cents, 8192 gives 0 and 16383 about +99.99.
    return (registered[fineTuning].load (relaxed) - centre14) * (100.0 / centre14);
}

int ChannelState::coarseTuningSemitones() const noexcept
{
    // Only the MSB counts: 64 << 7 = 8192 gives 0, and MSB 66 gives +2 semitones.
    return (registered[coarseTuning].load (relaxed) >> 7) - 64;
}

double ChannelState::pitchOffsetCents() const noexcept
{
    return quenvar::pitchOffsetCents (pitchWheel(), pitchBendRangeCents(), fineTuningCents(), coarseTuningSemitones());
}

// The pair of number controllers names the parameter; both at 127 is the
// "null" number that stops data entry from changing anything.
void ChannelState::selectParameter (Selected kind) noexcept
{
    const bool isRegistered = kind == Selected::registered;
    const int msb = controller (isRegistered ? rpnMsb : nrpnMsb);
    const int lsb = controller (isRegistered ? rpnLsb : nrpnLsb);
    // A change to either half re-evaluates the whole number; for example RPN MSB 0 followed by LSB
    // 1 selects fine tuning.
    selected.store (((msb << 7) | lsb) == nullParameter ? Selected::none : kind, relaxed);
}

int ChannelState::selectedNumber() const noexcept
{
    switch (selected.load (relaxed))
    {
        case Selected::registered:
            return (controller (rpnMsb) << 7) | controller (rpnLsb);
        case Selected::nonRegistered:
            return nonRegisteredFlag | (controller (nrpnMsb) << 7) | controller (nrpnLsb);
        default:
            return noParameter;
    }
}

// A new MSB clears the LSB, as for every controller pair; the LSB then
// refines it.
void ChannelState::dataEntry (int number, int value) noexcept
{
    const int parameter = selectedNumber();
    if (parameter == noParameter)
        return;

    const int current = parameterValue (parameter);
    // MSB 3 gives 3 << 7 = 384, and an LSB of 5 then keeps the MSB bits (0x3f80) to make 389; an
    // LSB sent before any MSB refines the parameter's current MSB.
    setParameterValue (parameter, number == dataEntryMsb ? value << 7 : (current & 0x3f80) | value);
}

// One step of the parameter's own unit: a cent of bend range, a semitone of
// coarse tuning, the smallest step of anything else.
void ChannelState::dataStep (int direction) noexcept
{
    const int parameter = selectedNumber();
    if (parameter == noParameter)
        return;

    const int current = parameterValue (parameter);
    // Registered numbers carry no flag, so registered 0 matches pitchBendRange directly.
    if (parameter == pitchBendRange)
    {
        int cents = (current >> 7) * 100 + (current & 0x7f) + direction;
        // The range is 0 to 12799 cents; for example 2 semitones 99 cents plus one becomes 300
        // cents, stored as 3 << 7.
        cents = cents < 0 ? 0 : (cents > 127 * 100 + 99 ? 127 * 100 + 99 : cents);
        setParameterValue (parameter, ((cents / 100) << 7) | (cents % 100));
        return;
    }
    // Coarse tuning moves its MSB by adding 128; fine tuning and non-registered values move by 1,
    // clamped to 0..16383.
    const int step = parameter == coarseTuning ? 128 : 1;
    setParameterValue (parameter, clamp14 (current + direction * step));
}

int ChannelState::parameterValue (int parameter) const noexcept
{
    if (parameter >= 0 && parameter < (int) registered.size())
        return registered[(size_t) parameter].load (relaxed);
    // A non-registered value is known only for the last number written, and any other reads as 0,
    // so an LSB on a new NRPN starts from MSB 0.
    if ((parameter & nonRegisteredFlag) != 0 && nrpnNumber.load (relaxed) == (parameter & nullParameter))
        return nrpnValue.load (relaxed);
    return 0;
}

void ChannelState::setParameterValue (int parameter, int value) noexcept
{
    if (parameter >= 0 && parameter < (int) registered.size())
    {
        registered[(size_t) parameter].store ((int16_t) value, relaxed);
    }
    else if ((parameter & nonRegisteredFlag) != 0)
    {
        // Only one non-registered parameter is held; writing another replaces both its number and
        // its value.
        nrpnNumber.store (parameter & nullParameter, relaxed);
        nrpnValue.store (value, relaxed);
    }
}
} // namespace quenvar
