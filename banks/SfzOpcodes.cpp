/*
 * Turns the raw opcode text gathered from an SFZ file's header levels into typed values for the
 * rest of the player. A name table, sorted and checked when compiling, maps opcode names to Opcode
 * numbers. The meaning found for each entry is stored in its list, so a name is looked up once.
 * RegionOpcodes::read walks the levels from control to region, keeping pointers to the entries'
 * value text, so those lists must outlive it. The remaining helpers parse numbers without the
 * locale, clamp them to integer and float ranges, read keys given as numbers or note names, and
 * turn amplitude and volume into centibels of attenuation.
 */
#include "SfzOpcodes.h"

#include "SfzControllerOpcodes.h"
#include "SfzNameTable.h"
#include "SfzText.h"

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
// Saturates instead of overflowing the cast, which truncates toward zero. For int32, 3e9 gives
// 2147483647 and -2.7 gives -2. For int64 the maximum converts to 2^63, equal to -lowest, so the
// bound drops to 2^63 - 1024.
template <typename Integer>
Integer clampToInteger (double value)
{
    constexpr auto lowest = (double) std::numeric_limits<Integer>::lowest();
    // The largest double below the type's maximum + 1, which for 64 bits is
    // not itself representable.
    constexpr auto highest = -lowest - ((double) std::numeric_limits<Integer>::max() == -lowest ? 1024.0 : 1.0);

    // NaN fails every comparison below and would reach the cast, so it is mapped to 0 first.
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
    // Keeps the accumulator at most 1e9, so value * 10 never nears the int64 limit. "99999999999"
    // gives 1000000000.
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
    // With an exponent, its sign decides: "1e400" gives the largest double, "-1e400" its negative,
    // and "1e-400" gives 0. Without one, a long run of digits before the point that includes a
    // non-zero digit is huge; otherwise it is tiny.
    const double largest = (begin != end && *begin == '-' ? -1.0 : 1.0) * std::numeric_limits<double>::max();
    const auto* exponent = std::find_if (begin, end, [] (char c)
                                         { return c == 'e' || c == 'E'; });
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
    // std::from_chars rejects a leading '+', so it is skipped here. "+2.5" then parses as 2.5.
    const bool plus = begin != end && *begin == '+';
    if (plus)
        ++begin;

    // Only digits make a number: "inf" and "nan" are not numeric here.
    const auto* digits = (begin != end && *begin == '-') ? begin + 1 : begin;
    if (digits == end || ! (isDigit (*digits) || *digits == '.'))
        return 0.0;

    double value = 0.0;
    const auto result = std::from_chars (begin, end, value);
    // On overflow result.ptr marks the end of the matched number, so only the number's own
    // characters are examined.
    if (result.ec == std::errc::result_out_of_range)
        return outOfRange (begin, result.ptr);
    return result.ec == std::errc() ? value : 0.0;
}

int semitoneOfLetter (char letter)
{
    // Indexed by letter - 'a', so callers must pass a lowercase 'a' to 'g': 'c' gives 0, 'a' gives
    // 9.
    static constexpr int semitones[] = { 9, 11, 0, 2, 4, 5, 7 }; // a .. g
    return semitones[letter - 'a'];
}

struct OpcodeName
{
    std::string_view name;
    Opcode opcode;
    bool honoured; // the player acts on it today
};

// Sorted by name, so that a name is listed once.
constexpr OpcodeName opcodeNames[] = {
    { "amp_keycenter", Opcode::ampKeycenter, true },
    { "amp_keytrack", Opcode::ampKeytrack, true },
    { "amp_random", Opcode::ampRandom, true },
    { "amp_veltrack", Opcode::ampVeltrack, true },
    { "ampeg_attack", Opcode::ampegAttack, true },
    { "ampeg_decay", Opcode::ampegDecay, true },
    { "ampeg_delay", Opcode::ampegDelay, true },
    { "ampeg_hold", Opcode::ampegHold, true },
    { "ampeg_release", Opcode::ampegRelease, true },
    { "ampeg_start", Opcode::ampegStart, true },
    { "ampeg_sustain", Opcode::ampegSustain, true },
    { "ampeg_vel2attack", Opcode::ampegVel2attack, true },
    { "ampeg_vel2decay", Opcode::ampegVel2decay, true },
    { "ampeg_vel2delay", Opcode::ampegVel2delay, true },
    { "ampeg_vel2hold", Opcode::ampegVel2hold, true },
    { "ampeg_vel2release", Opcode::ampegVel2release, true },
    { "ampeg_vel2sustain", Opcode::ampegVel2sustain, true },
    { "amplitude", Opcode::amplitude, true },
    { "bend_down", Opcode::bendDown, true },
    { "bend_up", Opcode::bendUp, true },
    { "count", Opcode::count, true },
    { "cutoff", Opcode::cutoff, true },
    { "default_path", Opcode::defaultPath, true },
    { "delay", Opcode::delay, true },
    { "delay_random", Opcode::delayRandom, true },
    { "end", Opcode::end, true },
    { "fil_keycenter", Opcode::filKeycenter, true },
    { "fil_keytrack", Opcode::filKeytrack, true },
    { "fil_type", Opcode::filType, true },
    { "fil_veltrack", Opcode::filVeltrack, true },
    { "fileg_attack", Opcode::filegAttack, true },
    { "fileg_decay", Opcode::filegDecay, true },
    { "fileg_delay", Opcode::filegDelay, true },
    { "fileg_depth", Opcode::filegDepth, true },
    { "fileg_hold", Opcode::filegHold, true },
    { "fileg_release", Opcode::filegRelease, true },
    { "fileg_start", Opcode::filegStart, true },
    { "fileg_sustain", Opcode::filegSustain, true },
    { "filtype", Opcode::filtypeOld, true },
    { "group", Opcode::group, true },
    { "hibend", Opcode::hibend, true },
    { "hichan", Opcode::hichan, true },
    { "hikey", Opcode::hikey, true },
    { "hirand", Opcode::hirand, true },
    { "hivel", Opcode::hivel, true },
    { "key", Opcode::key, true },
    { "lobend", Opcode::lobend, true },
    { "lochan", Opcode::lochan, true },
    { "lokey", Opcode::lokey, true },
    { "loop_end", Opcode::loopEnd, true },
    { "loop_mode", Opcode::loopMode, true },
    { "loop_start", Opcode::loopStart, true },
    { "loopend", Opcode::loopendOld, true },
    { "loopmode", Opcode::loopmodeOld, true },
    { "loopstart", Opcode::loopstartOld, true },
    { "lorand", Opcode::lorand, true },
    { "lovel", Opcode::lovel, true },
    { "note_offset", Opcode::noteOffset, true },
    { "note_polyphony", Opcode::notePolyphony, true },
    { "note_selfmask", Opcode::noteSelfmask, true },
    { "octave_offset", Opcode::octaveOffset, true },
    { "off_by", Opcode::offBy, true },
    { "off_mode", Opcode::offMode, true },
    { "offset", Opcode::offset, true },
    { "offset_random", Opcode::offsetRandom, true },
    { "pan", Opcode::pan, true },
    { "pitch_keycenter", Opcode::pitchKeycenter, true },
    { "pitch_keytrack", Opcode::pitchKeytrack, true },
    { "pitch_random", Opcode::pitchRandom, true },
    { "pitcheg_attack", Opcode::pitchegAttack, true },
    { "pitcheg_decay", Opcode::pitchegDecay, true },
    { "pitcheg_delay", Opcode::pitchegDelay, true },
    { "pitcheg_depth", Opcode::pitchegDepth, true },
    { "pitcheg_hold", Opcode::pitchegHold, true },
    { "pitcheg_release", Opcode::pitchegRelease, true },
    { "pitcheg_start", Opcode::pitchegStart, true },
    { "pitcheg_sustain", Opcode::pitchegSustain, true },
    { "polyphony", Opcode::polyphony, true },
    { "resonance", Opcode::resonance, true },
    { "rt_decay", Opcode::rtDecay, true },
    { "sample", Opcode::sample, true },
    { "seq_length", Opcode::seqLength, true },
    { "seq_position", Opcode::seqPosition, true },
    { "sw_default", Opcode::swDefault, true },
    { "sw_down", Opcode::swDown, true },
    { "sw_hikey", Opcode::swHikey, true },
    { "sw_last", Opcode::swLast, true },
    { "sw_lokey", Opcode::swLokey, true },
    { "sw_previous", Opcode::swPrevious, true },
    { "sw_up", Opcode::swUp, true },
    { "transpose", Opcode::transpose, true },
    { "trigger", Opcode::trigger, true },
    { "tune", Opcode::tune, true },
    { "volume", Opcode::volume, true },
    { "xf_keycurve", Opcode::xfKeycurve, true },
    { "xf_velcurve", Opcode::xfVelcurve, true },
    { "xfin_hikey", Opcode::xfinHikey, true },
    { "xfin_hivel", Opcode::xfinHivel, true },
    { "xfin_lokey", Opcode::xfinLokey, true },
    { "xfin_lovel", Opcode::xfinLovel, true },
    { "xfout_hikey", Opcode::xfoutHikey, true },
    { "xfout_hivel", Opcode::xfoutHivel, true },
    { "xfout_lokey", Opcode::xfoutLokey, true },
    { "xfout_lovel", Opcode::xfoutLovel, true },
};

// The strict < also fails on two equal neighbours, so a duplicate name stops compilation.
constexpr bool isSortedByName()
{
    for (size_t i = 1; i < std::size (opcodeNames); ++i)
        if (! (opcodeNames[i - 1].name < opcodeNames[i].name))
            return false;
    return true;
}

static_assert (isSortedByName());
// One entry for each Opcode value below numOpcodes, so an Opcode's number can index the values
// array in read.
static_assert (std::size (opcodeNames) == (size_t) Opcode::numOpcodes);

constexpr SfzNameTable<256> opcodeTable (opcodeNames);

// A negative index from find means the name is not in the table; this gives null.
const OpcodeName* entryNamed (std::string_view name)
{
    const auto index = opcodeTable.find (opcodeNames, name);
    return index >= 0 ? &opcodeNames[index] : nullptr;
}

std::optional<Opcode> opcodeNamed (std::string_view name)
{
    const auto* entry = entryNamed (name);
    return entry != nullptr ? std::optional<Opcode> (entry->opcode) : std::nullopt;
}

// What an opcode name means to the reader, as kept in its header entry:
// an Opcode's number, or one of the kinds below.
constexpr int16_t velcurveMeaning = (int16_t) Opcode::numOpcodes;
// Every kind is numbered after every Opcode, so read separates Opcodes from the kinds with a
// single comparison against velcurveMeaning.
constexpr int16_t controllerMeaning = velcurveMeaning + 1;
constexpr int16_t otherMeaning = velcurveMeaning + 2;

// The first call for an entry stores its meaning in the list, and later calls reuse it. Exact
// opcode names are tried first, then controller names, then the amp_velcurve_ prefix; anything
// else is otherMeaning and is ignored.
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

// Clearing first means an opcode absent from every level reads as null. Each later level
// overwrites an earlier pointer, so region beats group, group beats master, and so on. Controller
// and unknown names are skipped.
void RegionOpcodes::read (const SfzHeaderLevels& levels)
{
    values.fill (nullptr);
    velcurvePoints.clear();
    for (const auto* level : { &levels.control, &levels.global, &levels.master, &levels.group, &levels.region })
        for (const auto& entry : *level)
        {
            const auto meaning = meaningOf (*level, entry);
            if (meaning < velcurveMeaning)
                values[(size_t) meaning] = &entry.value;
            else if (meaning == velcurveMeaning)
                addVelcurvePoint (entry.name, entry.value);
        }
}

// Accepts one to three digits after the prefix, up to 127. "amp_velcurve_064" gives velocity 64,
// while "amp_velcurve_128" and "amp_velcurve_6x" are dropped. The address of the entry's value is
// kept, so the list entry must outlive the point.
void RegionOpcodes::addVelcurvePoint (std::string_view name, const std::string_view& value)
{
    constexpr std::string_view prefix = "amp_velcurve_";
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

    // A repeated velocity, usually from a later level, replaces the earlier value but keeps its
    // place in the list.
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

// Any name with the velcurve prefix counts, even one addVelcurvePoint later drops, such as
// amp_velcurve_999.
bool isHonoured (std::string_view name)
{
    constexpr std::string_view velcurve = "amp_velcurve_";
    if (name.substr (0, velcurve.size()) == velcurve)
        return true;
    if (controllerOpcodeNamed (name))
        return true;
    const auto* entry = entryNamed (name);
    return entry != nullptr && entry->honoured;
}

// An absent opcode and an empty value both give an empty view.
std::string_view text (const RegionOpcodes& opcodes, Opcode opcode)
{
    const auto* value = opcodes.find (opcode);
    return value != nullptr ? *value : std::string_view();
}

// The fallback applies only when the opcode is absent. A value that is present but not a number,
// such as "abc", gives 0.
double number (const RegionOpcodes& opcodes, Opcode opcode, double fallback)
{
    const auto* value = opcodes.find (opcode);
    return value != nullptr ? decimal (*value) : fallback;
}

double number (std::string_view text)
{
    return decimal (text);
}

// The fallback goes through double, which holds every int32 exactly, and the result is saturated.
int32_t integer32 (const RegionOpcodes& opcodes, Opcode opcode, int32_t fallback)
{
    return clampToInteger<int32_t> (number (opcodes, opcode, fallback));
}

int64_t integer64 (const RegionOpcodes& opcodes, Opcode opcode, int64_t fallback)
{
    return integer64 (number (opcodes, opcode, (double) fallback));
}

int64_t integer64 (double value)
{
    return clampToInteger<int64_t> (value);
}

// Clamping first keeps a double outside float's range from overflowing the conversion; 1e300
// becomes the float maximum.
float toFloat (double value)
{
    constexpr auto largest = (double) std::numeric_limits<float>::max();
    return (float) juce::jlimit (-largest, largest, value);
}

// Only the control level is read, and each value is clamped to int32. Because the result is int64,
// the multiplication by 12 cannot overflow. octave_offset=1 and note_offset=-2 give 10.
int64_t noteOffset (const SfzOpcodeList& control)
{
    auto integerOf = [&] (std::string_view name)
    {
        const auto* found = control.find (name);
        return (int64_t) (found == nullptr ? 0 : clampToInteger<int32_t> (decimal (*found)));
    };
    return integerOf ("octave_offset") * 12 + integerOf ("note_offset");
}

// Examples: "60" gives 60 + offset. "c4" gives 0 + 48 + 12 = 60. "C#-1" gives 1 - 12 + 12 = 1.
// "bb3" takes the second b as a flat, giving 10 + 36 + 12 = 58. "a" has no octave and "-5" is
// negative, so both give the fallback.
int64_t note (std::string_view value, int64_t fallback, int64_t offset)
{
    const auto text = trim (value);
    if (text.empty())
        return fallback;

    if (isDigit (text[0]) || text[0] == '-')
    {
        const auto key = leadingInteger (text);
        return key < 0 ? fallback : key + offset;
    }

    const auto letter = toLowerAscii (text[0]);
    if (letter < 'a' || letter > 'g')
        return fallback;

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

    // The octave must follow directly after the letter and any accidental; "c" or "c#x" gives the
    // fallback.
    if (octaveStart >= text.size() || ! (isDigit (text[octaveStart]) || text[octaveStart] == '-'))
        return fallback;

    // leadingInteger caps the octave at ±1e9, so this product stays within int64. "cb-1" gives -1
    // - 12 + 12 = -1, which is below zero and gives the fallback.
    const auto key = semitone + 12 * leadingInteger (text.substr (octaveStart)) + 12;
    return key < 0 ? fallback : key + offset;
}

// A larger result means quieter. Amplitude 50 gives -200 * log10(0.5) ≈ 60.2. Adding volume -6
// gives 60 more, about 120.2 in total. Amplitude above 100 or positive volume gives a negative
// result, meaning a boost. Zero or negative amplitude gives silentCentibels.
float attenuation (double amplitudePercent, double volumeDecibels)
{
    const double fromAmplitude = amplitudePercent > 0.0 ? -200.0 * std::log10 (amplitudePercent / 100.0)
                                                        : (double) silentCentibels;
    return toFloat (fromAmplitude - 10.0 * volumeDecibels);
}

// Capping at 100 means sustain never boosts. 25 gives about 120.4, and 0 or less gives
// silentCentibels.
float sustainAttenuation (double percent)
{
    percent = std::min (percent, 100.0);
    return percent > 0.0 ? toFloat (-200.0 * std::log10 (percent / 100.0)) : silentCentibels;
}

// The match is exact and case-sensitive; any other text, including "", gives -1.
int32_t loopMode (std::string_view text)
{
    for (const auto& name : loopModeNames)
        if (text == name.text)
            return name.mode;
    return -1;
}
} // namespace quenvar::sfz
