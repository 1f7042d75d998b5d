/*
 * Turns SFZ opcode text into the instrument model's values. RegionOpcodes::read walks a region's
 * header levels in order, classifying each entry's name once per header through the list's cached
 * meaning and keeping a pointer to its value, so later levels replace earlier ones. The number,
 * integer and note readers then parse those texts without the C locale, clamp them into each
 * opcode row's bounds and the target type's range, and give the row's default when the opcode is
 * absent.
 */
#include "banks/sfz/SfzOpcodes.h"

#include "banks/sfz/SfzControllerOpcodes.h"
#include "banks/sfz/SfzNameTable.h"
#include "banks/sfz/SfzText.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace quenvar::sfz
{
namespace
{
// Saturating conversion: NaN gives 0, and values at or past either bound give that bound, so the
// final cast only sees in-range doubles. For int32, highest is 2147483647.0. For int64, (double)
// max rounds up to 2^63, so highest is 2^63 - 1024.
template <typename Integer>
Integer clampToInteger (double value)
{
    constexpr auto lowest = (double) std::numeric_limits<Integer>::lowest();
    // The largest double below the type's maximum + 1, which for 64 bits is
    // not itself representable.
    constexpr auto highest = -lowest - ((double) std::numeric_limits<Integer>::max() == -lowest ? 1024.0 : 1.0);

    if (std::isnan (value))
        return 0;
    if (value <= lowest)
        return std::numeric_limits<Integer>::lowest();
    if (value >= highest)
        return std::numeric_limits<Integer>::max();
    return (Integer) value;
}

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

// The integer at the start of text ("-12x" gives -12, "-" gives 0), held
// far enough inside int64 that later arithmetic on keys cannot overflow.
int64_t leadingInteger (std::string_view text)
{
    // Digits past the cap keep the value at 1e9, so "99999999999" gives 1000000000, and value * 10
    // + digit never exceeds about 1e10.
    constexpr int64_t limit = 1000000000;
    size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;

    int64_t value = 0;
    for (; i < text.size() && isDigit (text[i]); ++i)
        value = std::min (limit, value * 10 + (text[i] - '0'));
    return negative ? -value : value;
}

// A number too large or too small for a double, [begin, end): the largest
// one of its sign, or 0 when it is too small (a negative exponent, or no
// digit above zero before the point).
double outOfRange (const char* begin, const char* end)
{
    const double largest = (begin != end && *begin == '-' ? -1.0 : 1.0) * std::numeric_limits<double>::max();
    const auto* exponent = std::find_if (begin, end, [] (char c)
                                         { return c == 'e' || c == 'E'; });
    // With an exponent, its sign decides: "1e999" gives the largest double and "1e-999" gives 0.
    // Without one, only a nonzero digit before the point makes the value large.
    if (exponent != end)
        return exponent + 1 != end && exponent[1] == '-' ? 0.0 : largest;
    const bool wholePart = std::any_of (begin, std::find (begin, end, '.'), [] (char c)
                                        { return c >= '1' && c <= '9'; });
    return wholePart ? largest : 0.0;
}

// The decimal number at the start of text ("1.5", "-2", ".5e3", "12abc"
// gives 12), or 0. Independent of the C locale's decimal separator.
double decimal (std::string_view text)
{
    const auto* begin = text.data();
    const auto* end = begin + text.size();
    // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over here.
    const bool plus = begin != end && *begin == '+';
    if (plus)
        ++begin;

    // Only digits make a number: "inf" and "nan" are not numeric here.
    const auto* digits = (begin != end && *begin == '-') ? begin + 1 : begin;
    // "inf", "-nan", "" and "-" all return 0 here. ".5" passes, since a point may start a number.
    if (digits == end || ! (isDigit (*digits) || *digits == '.'))
        return 0.0;

    double value = 0.0;
    const auto result = std::from_chars (begin, end, value);
    if (result.ec == std::errc::result_out_of_range)
        return outOfRange (begin, result.ptr);
    // from_chars stops at the first character that cannot continue the number, so "12abc" gives
    // 12. Any other error gives 0.
    return result.ec == std::errc() ? value : 0.0;
}

int semitoneOfLetter (char letter)
{
    static constexpr int semitones[] = { 9, 11, 0, 2, 4, 5, 7 }; // a .. g
    return semitones[letter - 'a'];
}

// Built at compile time; its constructor requires 256 slots to be at least twice the number of
// rows.
constexpr SfzNameTable<256> opcodeTable (opcodeRows);

const OpcodeRow* rowNamed (std::string_view name)
{
    const auto index = opcodeTable.find (opcodeRows, name);
    return index >= 0 ? &opcodeRows[index] : nullptr;
}

std::optional<Opcode> opcodeNamed (std::string_view name)
{
    const auto* row = rowNamed (name);
    return row != nullptr ? std::optional<Opcode> (row->opcode) : std::nullopt;
}

// What an opcode name means to the reader, as kept in its header entry:
// an Opcode's number, or one of the kinds below.
constexpr int16_t velcurveMeaning = (int16_t) Opcode::numOpcodes;
// These kinds sit just above every Opcode number, so read can test meaning < velcurveMeaning to
// spot a plain opcode.
constexpr int16_t controllerMeaning = velcurveMeaning + 1;
constexpr int16_t otherMeaning = velcurveMeaning + 2;

// The first call for an entry classifies its name and stores the result in the list. Later regions
// under the same header reuse it. A name in opcodeRows wins over a controller opcode of the same
// name.
int16_t meaningOf (const SfzOpcodeList& list, const SfzOpcodeList::Entry& entry)
{
    auto& meaning = list.meaning (entry);
    if (meaning == SfzOpcodeList::notLookedUp)
    {
        if (const auto opcode = opcodeNamed (entry.name))
            meaning = (int16_t) *opcode;
        else if (controllerOpcodeNamed (entry.name))
            meaning = controllerMeaning;
        else
            meaning = entry.name.substr (0, 13) == "amp_velcurve_" ? velcurveMeaning : otherMeaning;
    }
    return meaning;
}

struct LoopModeName
{
    const char* text;
    int32_t mode;
};

// "one_shot" plays like "no_loop": the note still ends with its release.
constexpr LoopModeName loopModeNames[] = {
    { "no_loop", 0 },
    { "one_shot", 0 },
    { "loop_continuous", 1 },
    { "loop_sustain", 3 },
};
} // namespace

void RegionOpcodes::read (const SfzHeaderLevels& levels)
{
    // Both are cleared, so nothing gathered for the previous region survives.
    values.fill (nullptr);
    velcurvePoints.clear();
    for (const auto* level : { &levels.control, &levels.global, &levels.master, &levels.group, &levels.region })
        for (const auto& entry : *level)
        {
            const auto meaning = meaningOf (*level, entry);
            // Controller and other meanings are skipped here. A later level overwrites the
            // pointer, so region beats group, master, global and control.
            if (meaning < velcurveMeaning)
                values[(size_t) meaning] = &entry.value;
            else if (meaning == velcurveMeaning)
                addVelcurvePoint (entry.name, entry.value);
        }
}

void RegionOpcodes::addVelcurvePoint (std::string_view name, const std::string_view& value)
{
    constexpr std::string_view prefix = "amp_velcurve_";
    // Only one to three characters after the prefix are accepted: "amp_velcurve_" and
    // "amp_velcurve_1000" are dropped. Leading zeros are allowed, so "_064" gives 64.
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 3 || name.substr (0, prefix.size()) != prefix)
        return;

    int velocity = 0;
    for (auto i = prefix.size(); i < name.size(); ++i)
    {
        if (! isDigit (name[i]))
            return;
        velocity = velocity * 10 + (name[i] - '0');
    }
    if (velocity > 127)
        return;

    // A repeated velocity keeps its first position but takes the later level's value.
    for (auto& point : velcurvePoints)
        if (point.first == velocity)
        {
            point.second = &value;
            return;
        }
    velcurvePoints.emplace_back (velocity, &value);
}

bool namesAController (const SfzOpcodeList& list, const SfzOpcodeList::Entry& entry)
{
    return meaningOf (list, entry) == controllerMeaning;
}

bool isHonoured (std::string_view name)
{
    constexpr std::string_view velcurve = "amp_velcurve_";
    if (name.substr (0, velcurve.size()) == velcurve)
        return true;
    if (controllerOpcodeNamed (name))
        return true;
    return rowNamed (name) != nullptr;
}

std::string_view text (const RegionOpcodes& opcodes, Opcode opcode)
{
    const auto* value = opcodes.find (opcode);
    return value != nullptr ? *value : std::string_view();
}

double number (Opcode opcode, const std::string_view* value)
{
    const auto& row = rowOf (opcode);
    // A given value is clamped into the row's bounds; for a row with bounds 0..100, "150" gives
    // 100. Non-numeric text reads as 0 before clamping.
    return value != nullptr ? std::clamp (decimal (*value), row.lo, row.hi) : row.byDefault;
}

double number (const RegionOpcodes& opcodes, Opcode opcode)
{
    return number (opcode, opcodes.find (opcode));
}

double number (std::string_view text)
{
    return decimal (text);
}

int32_t integer32 (const RegionOpcodes& opcodes, Opcode opcode)
{
    return clampToInteger<int32_t> (number (opcodes, opcode));
}

int64_t integer64 (const RegionOpcodes& opcodes, Opcode opcode)
{
    return integer64 (number (opcodes, opcode));
}

int64_t integer64 (double value)
{
    return clampToInteger<int64_t> (value);
}

float toFloat (double value)
{
    constexpr auto largest = (double) std::numeric_limits<float>::max();
    return (float) juce::jlimit (-largest, largest, value);
}

int64_t noteOffset (const SfzOpcodeList& control)
{
    // The control level is read directly by row name, not through RegionOpcodes. Each value is
    // clamped to int32, so the sum cannot overflow int64. octave_offset 1 and note_offset -2 give
    // 10.
    auto integerOf = [&] (Opcode opcode)
    { return (int64_t) clampToInteger<int32_t> (number (opcode, control.find (rowOf (opcode).name))); };
    return integerOf (Opcode::octaveOffset) * 12 + integerOf (Opcode::noteOffset);
}

int64_t note (std::string_view value, int64_t fallback, int64_t offset)
{
    const auto text = trim (value);
    if (text.empty())
        return fallback;

    // "61" gives 61 plus the offset. "-3" is negative, so it gives fallback.
    if (isDigit (text[0]) || text[0] == '-')
    {
        const auto key = leadingInteger (text);
        return key < 0 ? fallback : key + offset;
    }

    const auto letter = toLowerAscii (text[0]);
    if (letter < 'a' || letter > 'g')
        return fallback;

    // "c#4": semitone 0 + 1 = 1, octave 4, key 1 + 48 + 12 = 61. "bb4": 11 - 1 = 10, key 70.
    // "cb-1" gives -1, hence fallback.
    int64_t semitone = semitoneOfLetter (letter);
    size_t octaveStart = 1;
    if (text.size() > 1 && text[1] == '#')
    {
        semitone += 1;
        octaveStart = 2;
    }
    else if (text.size() > 1 && toLowerAscii (text[1]) == 'b')
    {
        semitone -= 1;
        octaveStart = 2;
    }

    // An octave is required, so "c" or "c#x" gives fallback.
    if (octaveStart >= text.size() || ! (isDigit (text[octaveStart]) || text[octaveStart] == '-'))
        return fallback;

    const auto key = semitone + 12 * leadingInteger (text.substr (octaveStart)) + 12;
    return key < 0 ? fallback : key + offset;
}

float attenuation (double amplitudePercent, double volumeDecibels)
{
    // Amplitude 50 gives -200 * log10(0.5), about 60.2 cB, and amplitude 0 or less gives
    // silentCentibels. Volume -6 dB then adds 60 cB.
    const double fromAmplitude = amplitudePercent > 0.0 ? -200.0 * std::log10 (amplitudePercent / 100.0)
                                                        : (double) silentCentibels;
    return toFloat (fromAmplitude - 10.0 * volumeDecibels);
}

float sustainAttenuation (double percent)
{
    // Capped at 100, so the result is never below 0. 25% gives about 120.4 cB.
    percent = std::min (percent, 100.0);
    return percent > 0.0 ? toFloat (-200.0 * std::log10 (percent / 100.0)) : silentCentibels;
}

int32_t loopMode (std::string_view text)
{
    // An exact, case-sensitive match against the table.
    for (const auto& name : loopModeNames)
        if (text == name.text)
            return name.mode;
    return -1;
}
} // namespace quenvar::sfz
