/*
 * Reads SFZ opcodes whose names end in a MIDI controller number into a region's controller
 * settings. controllerOpcodeNamed splits a name into its trailing digits and a prefix, then finds
 * the prefix in prefixTable, which is built from prefixes. readControllerOpcodes collects those
 * opcodes across the header levels, with later levels overriding earlier ones, and sorts them by
 * ControllerOpcodeName. It applies each one by kind to a copy of the region's RegionControllers
 * through addAmount, setRangeEnd, addStart or setCurve, then stores the copy back. The amount,
 * range and start arrays have fixed capacities, and entries past them are dropped.
 */
#include "banks/sfz/SfzControllerOpcodes.h"

#include "banks/sfz/SfzNameTable.h"
#include "banks/sfz/SfzOpcodes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quenvar::sfz
{
namespace
{
using Target = RegionControllers::ControllerTarget;

// Maps one name prefix to the kind of opcode it is and the value it drives.
struct Prefix
{
    std::string_view name;
    ControllerOpcode kind;
    Target target;
};

// Each name is a prefix followed directly by the controller number. SFZ 1
// and SFZ 2 spell several of them differently; both mean the same.
constexpr Prefix prefixes[] = {
    { "amplitude_oncc", ControllerOpcode::amount, Target::amplitudePercent },
    { "amplitude_cc", ControllerOpcode::amount, Target::amplitudePercent },
    { "volume_oncc", ControllerOpcode::amount, Target::volumeDecibels },
    { "gain_oncc", ControllerOpcode::amount, Target::volumeDecibels },
    { "gain_cc", ControllerOpcode::amount, Target::volumeDecibels },
    { "pan_oncc", ControllerOpcode::amount, Target::panPercent },
    { "pan_cc", ControllerOpcode::amount, Target::panPercent },
    { "tune_oncc", ControllerOpcode::amount, Target::tuneCents },
    { "tune_cc", ControllerOpcode::amount, Target::tuneCents },
    { "pitch_oncc", ControllerOpcode::amount, Target::tuneCents },
    { "pitch_cc", ControllerOpcode::amount, Target::tuneCents },
    { "ampeg_delay_oncc", ControllerOpcode::amount, Target::delaySeconds },
    { "ampeg_delaycc", ControllerOpcode::amount, Target::delaySeconds },
    { "ampeg_attack_oncc", ControllerOpcode::amount, Target::attackSeconds },
    { "ampeg_attackcc", ControllerOpcode::amount, Target::attackSeconds },
    { "ampeg_hold_oncc", ControllerOpcode::amount, Target::holdSeconds },
    { "ampeg_holdcc", ControllerOpcode::amount, Target::holdSeconds },
    { "ampeg_decay_oncc", ControllerOpcode::amount, Target::decaySeconds },
    { "ampeg_decaycc", ControllerOpcode::amount, Target::decaySeconds },
    { "ampeg_release_oncc", ControllerOpcode::amount, Target::releaseSeconds },
    { "ampeg_releasecc", ControllerOpcode::amount, Target::releaseSeconds },
    { "ampeg_sustain_oncc", ControllerOpcode::amount, Target::sustainPercent },
    { "ampeg_sustaincc", ControllerOpcode::amount, Target::sustainPercent },
    { "locc", ControllerOpcode::lo, Target::volumeDecibels },
    { "hicc", ControllerOpcode::hi, Target::volumeDecibels },
    { "set_cc", ControllerOpcode::start, Target::volumeDecibels },
    { "amplitude_curvecc", ControllerOpcode::curve, Target::amplitudePercent },
    { "volume_curvecc", ControllerOpcode::curve, Target::volumeDecibels },
    { "pan_curvecc", ControllerOpcode::curve, Target::panPercent },
    { "tune_curvecc", ControllerOpcode::curve, Target::tuneCents },
    { "pitch_curvecc", ControllerOpcode::curve, Target::tuneCents },
};

constexpr bool everyPrefixEndsInCc()
{
    for (const auto& prefix : prefixes)
        if (prefix.name.size() < 2 || prefix.name.substr (prefix.name.size() - 2) != "cc")
            return false;
    return true;
}

// Checked at compile time because controllerOpcodeNamed's split depends on it. If a prefix ended
// in a digit, a name such as "x1cc5" could not be split by stripping trailing digits alone.
static_assert (everyPrefixEndsInCc());

// Built at compile time from prefixes. find returns an index into prefixes, or a negative value
// when the prefix is not there.
constexpr SfzNameTable<64> prefixTable (prefixes);

// The controller number a name ends with: 1 to 3 digits, 0..127.
std::optional<int> controllerNumber (std::string_view digits)
{
    // Example: "" (no digits) and "0128" (four digits) are refused, "128" passes this check but
    // fails the 127 limit, and "007" gives 7.
    if (digits.empty() || digits.size() > 3)
        return std::nullopt;

    int number = 0;
    for (const char c : digits)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number <= 127 ? std::optional<int> (number) : std::nullopt;
}

uint8_t midiValue (std::string_view text)
{
    const auto value = number (text);
    // NaN becomes 0. The inner clamp keeps huge values in int range before the cast. Example:
    // 300.7 gives 128 and then 127, -5 gives -1 and then 0, and 64.9 truncates to 64.
    return (uint8_t) (std::isnan (value) ? 0 : std::clamp ((int) std::clamp (value, -1.0, 128.0), 0, 127));
}

// Amounts are kept finite, since the voice adds them to its own values.
float finiteAmount (std::string_view text)
{
    const auto value = number (text);
    // NaN and both infinities become 0.
    return std::isfinite (value) ? toFloat (value) : 0.0f;
}

void addAmount (RegionControllers& settings, const ControllerOpcodeName& name, std::string_view value)
{
    // Amounts past the array's capacity are dropped. Each new amount starts with curve 0 until
    // setCurve changes it.
    if (settings.numControllerAmounts < RegionControllers::maxControllerAmounts)
        settings.controllerAmounts[settings.numControllerAmounts++] = { name.target, (uint8_t) name.controller, 0, finiteAmount (value) };
}

RegionControllers::ControllerRange& rangeFor (RegionControllers& settings, int controller, bool& found)
{
    // locc and hicc for the same controller meet here, so "locc64" and "hicc64" edit one range.
    for (uint8_t i = 0; i < settings.numControllerRanges; ++i)
        if (settings.controllerRanges[i].controller == controller)
        {
            found = true;
            return settings.controllerRanges[i];
        }

    // When the array is full, found is false and slot 0 is returned only as a reference to satisfy
    // the return type; callers must not write to it.
    found = settings.numControllerRanges < RegionControllers::maxControllerRanges;
    auto& range = settings.controllerRanges[found ? settings.numControllerRanges++ : 0];
    if (found)
        range = { (uint8_t) controller, 0, 127 };
    return range;
}

void setRangeEnd (RegionControllers& settings, const ControllerOpcodeName& name, std::string_view value)
{
    bool found = false;
    auto& range = rangeFor (settings, name.controller, found);
    if (found)
        (name.kind == ControllerOpcode::lo ? range.lo : range.hi) = midiValue (value);
}

// Curves come after every amount (the kinds sort so), and name the curve of
// the amount with the same target and controller; without one they do nothing.
void setCurve (RegionControllers& settings, const ControllerOpcodeName& name, std::string_view value)
{
    const auto index = number (value);
    for (uint8_t i = 0; i < settings.numControllerAmounts; ++i)
    {
        auto& amount = settings.controllerAmounts[i];
        if (amount.target == name.target && amount.controller == name.controller)
            amount.curve = (uint8_t) (index >= 0.0 && index <= 255.0 ? index : 0.0);
    }
}

void addStart (RegionControllers& settings, const ControllerOpcodeName& name, std::string_view value)
{
    // Starts past capacity are dropped. Deduplication by name leaves at most one set_cc per
    // controller here.
    if (settings.numControllerStarts < RegionControllers::maxControllerStarts)
        settings.controllerStarts[settings.numControllerStarts++] = { (uint8_t) name.controller, midiValue (value) };
}
} // namespace

std::optional<ControllerOpcodeName> controllerOpcodeNamed (std::string_view name)
{
    // Every prefix ends in "cc", never in a digit, so a name can only be its
    // prefix followed by all of the digits it ends with.
    auto digits = name.size();
    // Example: "ampeg_attack_oncc1" leaves digits "1" and prefix "ampeg_attack_oncc"; "hicc200"
    // fails because 200 is over 127.
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    const auto controller = controllerNumber (name.substr (digits));
    if (! controller)
        return std::nullopt;
    const auto index = prefixTable.find (prefixes, name.substr (0, digits));
    if (index < 0)
        return std::nullopt;
    return ControllerOpcodeName { prefixes[index].kind, prefixes[index].target, *controller };
}

void readControllerOpcodes (const SfzHeaderLevels& levels, Region& region, ControllerOpcodesFound& found)
{
    // Each name once, with the value of the last level that gives it, in
    // the order of the names. Few regions have more than a handful.
    using Found = ControllerOpcodesFound::value_type;
    // found is the caller's buffer, reused between regions, so it is emptied first.
    found.clear();
    // Levels go from the outermost to the region, so a later level's value replaces an earlier
    // one's.
    for (const auto* level : { &levels.control, &levels.global, &levels.master, &levels.group, &levels.region })
        for (const auto& entry : *level)
            if (namesAController (*level, entry))
            {
                // Dereferenced without a check, so namesAController must accept only names that
                // controllerOpcodeNamed parses.
                const auto name = *controllerOpcodeNamed (entry.name);
                const auto same = std::find_if (found.begin(), found.end(), [&] (const Found& f)
                                                { return ! (f.first < name) && ! (name < f.first); });
                if (same != found.end())
                    same->second = &entry.value;
                else
                    found.emplace_back (name, &entry.value);
            }

    // A region without controller opcodes keeps sharing what it has.
    if (found.empty())
        return;
    std::sort (found.begin(), found.end(), [] (const Found& a, const Found& b)
               { return a.first < b.first; });

    // The settings are edited as a copy and only take effect through setControllers at the end.
    auto settings = region.controllers();

    for (const auto& [name, value] : found)
    {
        switch (name.kind)
        {
            // Each case writes through a helper that checks array capacity, so extra opcodes past
            // capacity are skipped and never written out of bounds.
            case ControllerOpcode::amount:
                addAmount (settings, name, *value);
                break;
            case ControllerOpcode::lo:
            case ControllerOpcode::hi:
                setRangeEnd (settings, name, *value);
                break;
            case ControllerOpcode::start:
                addStart (settings, name, *value);
                break;
            case ControllerOpcode::curve:
                setCurve (settings, name, *value);
                break;
        }
    }

    // Listed by controller, like the amounts and starting values.
    std::sort (settings.controllerRanges.begin(),
               settings.controllerRanges.begin() + settings.numControllerRanges,
               [] (const auto& a, const auto& b)
               { return a.controller < b.controller; });
    // Stores the edited copy back, with amounts, starts and the now-sorted ranges.
    region.setControllers (settings);
}
} // namespace quenvar::sfz
