#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string_view>

namespace quenvar::sfz
{
// The opcodes the reader knows, each with its row in opcodeRows below.
enum class Opcode
{
    ampKeycenter,
    ampKeytrack,
    ampRandom,
    ampVeltrack,
    ampegAttack,
    ampegDecay,
    ampegDelay,
    ampegHold,
    ampegRelease,
    ampegStart,
    ampegSustain,
    ampegVel2attack,
    ampegVel2decay,
    ampegVel2delay,
    ampegVel2hold,
    ampegVel2release,
    ampegVel2sustain,
    amplitude,
    bendDown,
    bendUp,
    count,
    cutoff,
    defaultPath,
    delay,
    delayRandom,
    end,
    filKeycenter,
    filKeytrack,
    filType,
    filVeltrack,
    filegAttack,
    filegDecay,
    filegDelay,
    filegDepth,
    filegHold,
    filegRelease,
    filegStart,
    filegSustain,
    filtypeOld,
    group,
    hibend,
    hichan,
    hikey,
    hirand,
    hivel,
    key,
    lobend,
    lochan,
    lokey,
    loopEnd,
    loopMode,
    loopStart,
    loopendOld,
    loopmodeOld,
    loopstartOld,
    lorand,
    lovel,
    notePolyphony,
    noteSelfmask,
    offBy,
    offMode,
    noteOffset,
    octaveOffset,
    offset,
    offsetRandom,
    pan,
    pitchKeycenter,
    pitchKeytrack,
    pitchRandom,
    pitchegAttack,
    pitchegDecay,
    pitchegDelay,
    pitchegDepth,
    pitchegHold,
    pitchegRelease,
    pitchegStart,
    pitchegSustain,
    polyphony,
    resonance,
    rtDecay,
    sample,
    seqLength,
    seqPosition,
    swDefault,
    swDown,
    swHikey,
    swLast,
    swLokey,
    swPrevious,
    swUp,
    transpose,
    trigger,
    tune,
    volume,
    xfKeycurve,
    xfVelcurve,
    xfinHikey,
    xfinHivel,
    xfinLokey,
    xfinLovel,
    xfoutHikey,
    xfoutHivel,
    xfoutLokey,
    xfoutLovel,
    numOpcodes
};

// How the reader takes an opcode's value text.
enum class OpcodeValue : uint8_t
{
    number, // a decimal number
    key, // a key number or note name ("c#4"), before the control level's note offset
    word, // a name; what it means, and what a region means without it, the reader's field says
};

// One opcode: its name, its value's kind, the value a region has when no
// header gives it (in the opcode's own units), and the range a given value
// is held inside. Words have neither.
struct OpcodeRow
{
    std::string_view name;
    Opcode opcode;
    OpcodeValue value;
    double byDefault;
    double lo, hi;
};

// A number with no bounds but its type's.
constexpr double unbounded = std::numeric_limits<double>::max();

constexpr OpcodeRow numberRow (std::string_view name, Opcode opcode, double byDefault, double lo, double hi)
{
    return { name, opcode, OpcodeValue::number, byDefault, lo, hi };
}

constexpr OpcodeRow keyRow (std::string_view name, Opcode opcode, double byDefault)
{
    return { name, opcode, OpcodeValue::key, byDefault, 0.0, 127.0 };
}

constexpr OpcodeRow wordRow (std::string_view name, Opcode opcode)
{
    return { name, opcode, OpcodeValue::word, 0.0, 0.0, 0.0 };
}

namespace limits
{
constexpr double seconds = 100.0; // envelope stages and delays
constexpr double cents = 12000.0; // pitch and cutoff depths
constexpr double groups = 1099511627776.0; // 2^40 either way: group numbers
constexpr double frames = 1099511627776.0; // 2^40: random offsets
constexpr double passes = 1000000.0; // counted passes and sequence lengths
constexpr double voices = 1024.0; // polyphony limits
} // namespace limits

// Every opcode the reader knows, sorted by name so that a name is listed
// once. A default outside its bounds (cutoff, polyphony) stands for "not
// given": no value read from the file can equal it.
inline constexpr OpcodeRow opcodeRows[] = {
    keyRow ("amp_keycenter", Opcode::ampKeycenter, 60),
    numberRow ("amp_keytrack", Opcode::ampKeytrack, 0, -96, 12), // dB per key
    numberRow ("amp_random", Opcode::ampRandom, 0, 0, 24), // dB
    numberRow ("amp_veltrack", Opcode::ampVeltrack, 100, -100, 100), // percent
    numberRow ("ampeg_attack", Opcode::ampegAttack, 0, 0, unbounded),
    numberRow ("ampeg_decay", Opcode::ampegDecay, 0, 0, unbounded),
    numberRow ("ampeg_delay", Opcode::ampegDelay, 0, 0, unbounded),
    numberRow ("ampeg_hold", Opcode::ampegHold, 0, 0, unbounded),
    numberRow ("ampeg_release", Opcode::ampegRelease, 0.001, 0, unbounded),
    numberRow ("ampeg_start", Opcode::ampegStart, 0, 0, 100), // percent
    numberRow ("ampeg_sustain", Opcode::ampegSustain, 100, 0, 100), // percent
    numberRow ("ampeg_vel2attack", Opcode::ampegVel2attack, 0, -limits::seconds, limits::seconds),
    numberRow ("ampeg_vel2decay", Opcode::ampegVel2decay, 0, -limits::seconds, limits::seconds),
    numberRow ("ampeg_vel2delay", Opcode::ampegVel2delay, 0, -limits::seconds, limits::seconds),
    numberRow ("ampeg_vel2hold", Opcode::ampegVel2hold, 0, -limits::seconds, limits::seconds),
    numberRow ("ampeg_vel2release", Opcode::ampegVel2release, 0, -limits::seconds, limits::seconds),
    numberRow ("ampeg_vel2sustain", Opcode::ampegVel2sustain, 0, -100, 100), // percent
    numberRow ("amplitude", Opcode::amplitude, 100, -unbounded, unbounded), // percent
    numberRow ("bend_down", Opcode::bendDown, -200, -9600, 9600), // cents
    numberRow ("bend_up", Opcode::bendUp, 200, -9600, 9600), // cents
    numberRow ("count", Opcode::count, 0, 0, limits::passes),
    numberRow ("cutoff", Opcode::cutoff, -1, 0, 100000), // Hz; -1: no filter
    wordRow ("default_path", Opcode::defaultPath),
    numberRow ("delay", Opcode::delay, 0, 0, limits::seconds),
    numberRow ("delay_random", Opcode::delayRandom, 0, 0, limits::seconds),
    numberRow ("end", Opcode::end, -1, -unbounded, unbounded), // frames; -1: the sample's end
    keyRow ("fil_keycenter", Opcode::filKeycenter, 60),
    numberRow ("fil_keytrack", Opcode::filKeytrack, 0, 0, 1200), // cents per key
    wordRow ("fil_type", Opcode::filType),
    numberRow ("fil_veltrack", Opcode::filVeltrack, 0, -limits::cents, limits::cents),
    numberRow ("fileg_attack", Opcode::filegAttack, 0, 0, limits::seconds),
    numberRow ("fileg_decay", Opcode::filegDecay, 0, 0, limits::seconds),
    numberRow ("fileg_delay", Opcode::filegDelay, 0, 0, limits::seconds),
    numberRow ("fileg_depth", Opcode::filegDepth, 0, -limits::cents, limits::cents),
    numberRow ("fileg_hold", Opcode::filegHold, 0, 0, limits::seconds),
    numberRow ("fileg_release", Opcode::filegRelease, 0, 0, limits::seconds),
    numberRow ("fileg_start", Opcode::filegStart, 0, 0, 100), // percent
    numberRow ("fileg_sustain", Opcode::filegSustain, 100, 0, 100), // percent
    wordRow ("filtype", Opcode::filtypeOld),
    numberRow ("group", Opcode::group, 0, -limits::groups, limits::groups),
    numberRow ("hibend", Opcode::hibend, 8192, -8192, 8192),
    numberRow ("hichan", Opcode::hichan, 16, 1, 16),
    keyRow ("hikey", Opcode::hikey, 127),
    numberRow ("hirand", Opcode::hirand, 1, 0, 1),
    numberRow ("hivel", Opcode::hivel, 127, 0, 127),
    keyRow ("key", Opcode::key, 60),
    numberRow ("lobend", Opcode::lobend, -8192, -8192, 8192),
    numberRow ("lochan", Opcode::lochan, 1, 1, 16),
    keyRow ("lokey", Opcode::lokey, 0),
    numberRow ("loop_end", Opcode::loopEnd, -1, -unbounded, unbounded), // frames; -1: the sample's own
    wordRow ("loop_mode", Opcode::loopMode),
    numberRow ("loop_start", Opcode::loopStart, -1, -unbounded, unbounded), // frames; -1: the sample's own
    numberRow ("loopend", Opcode::loopendOld, -1, -unbounded, unbounded),
    wordRow ("loopmode", Opcode::loopmodeOld),
    numberRow ("loopstart", Opcode::loopstartOld, -1, -unbounded, unbounded),
    numberRow ("lorand", Opcode::lorand, 0, 0, 1),
    numberRow ("lovel", Opcode::lovel, 0, 0, 127),
    numberRow ("note_offset", Opcode::noteOffset, 0, -unbounded, unbounded),
    numberRow ("note_polyphony", Opcode::notePolyphony, -1, 0, limits::voices), // -1: no limit
    wordRow ("note_selfmask", Opcode::noteSelfmask),
    numberRow ("octave_offset", Opcode::octaveOffset, 0, -unbounded, unbounded),
    numberRow ("off_by", Opcode::offBy, 0, -limits::groups, limits::groups),
    wordRow ("off_mode", Opcode::offMode),
    numberRow ("offset", Opcode::offset, 0, 0, unbounded), // frames
    numberRow ("offset_random", Opcode::offsetRandom, 0, 0, limits::frames),
    numberRow ("pan", Opcode::pan, 0, -100, 100), // percent
    keyRow ("pitch_keycenter", Opcode::pitchKeycenter, 60),
    numberRow ("pitch_keytrack", Opcode::pitchKeytrack, 100, -unbounded, unbounded), // cents per key
    numberRow ("pitch_random", Opcode::pitchRandom, 0, 0, limits::cents),
    numberRow ("pitcheg_attack", Opcode::pitchegAttack, 0, 0, limits::seconds),
    numberRow ("pitcheg_decay", Opcode::pitchegDecay, 0, 0, limits::seconds),
    numberRow ("pitcheg_delay", Opcode::pitchegDelay, 0, 0, limits::seconds),
    numberRow ("pitcheg_depth", Opcode::pitchegDepth, 0, -limits::cents, limits::cents),
    numberRow ("pitcheg_hold", Opcode::pitchegHold, 0, 0, limits::seconds),
    numberRow ("pitcheg_release", Opcode::pitchegRelease, 0, 0, limits::seconds),
    numberRow ("pitcheg_start", Opcode::pitchegStart, 0, 0, 100), // percent
    numberRow ("pitcheg_sustain", Opcode::pitchegSustain, 100, 0, 100), // percent
    numberRow ("polyphony", Opcode::polyphony, -1, 0, limits::voices), // -1: no limit
    numberRow ("resonance", Opcode::resonance, 0, 0, 40), // dB
    numberRow ("rt_decay", Opcode::rtDecay, 0, 0, 200), // dB per second
    wordRow ("sample", Opcode::sample),
    numberRow ("seq_length", Opcode::seqLength, 1, 1, limits::passes),
    numberRow ("seq_position", Opcode::seqPosition, 1, 1, limits::passes),
    keyRow ("sw_default", Opcode::swDefault, -1), // -1: not given
    keyRow ("sw_down", Opcode::swDown, -1),
    keyRow ("sw_hikey", Opcode::swHikey, 127),
    keyRow ("sw_last", Opcode::swLast, -1),
    keyRow ("sw_lokey", Opcode::swLokey, 0),
    keyRow ("sw_previous", Opcode::swPrevious, -1),
    keyRow ("sw_up", Opcode::swUp, -1),
    numberRow ("transpose", Opcode::transpose, 0, -unbounded, unbounded), // semitones
    wordRow ("trigger", Opcode::trigger),
    numberRow ("tune", Opcode::tune, 0, -unbounded, unbounded), // cents
    numberRow ("volume", Opcode::volume, 0, -unbounded, unbounded), // dB
    wordRow ("xf_keycurve", Opcode::xfKeycurve),
    wordRow ("xf_velcurve", Opcode::xfVelcurve),
    keyRow ("xfin_hikey", Opcode::xfinHikey, 0),
    numberRow ("xfin_hivel", Opcode::xfinHivel, 0, 0, 127),
    keyRow ("xfin_lokey", Opcode::xfinLokey, 0),
    numberRow ("xfin_lovel", Opcode::xfinLovel, 0, 0, 127),
    keyRow ("xfout_hikey", Opcode::xfoutHikey, 127),
    numberRow ("xfout_hivel", Opcode::xfoutHivel, 127, 0, 127),
    keyRow ("xfout_lokey", Opcode::xfoutLokey, 127),
    numberRow ("xfout_lovel", Opcode::xfoutLovel, 127, 0, 127),
};

namespace detail
{
// Where each opcode's row sits in opcodeRows.
constexpr auto rowIndexes = []
{
    std::array<uint8_t, (size_t) Opcode::numOpcodes> indexes {};
    for (size_t i = 0; i < std::size (opcodeRows); ++i)
        indexes[(size_t) opcodeRows[i].opcode] = (uint8_t) i;
    return indexes;
}();

constexpr bool everyOpcodeHasOneRow()
{
    if (std::size (opcodeRows) != (size_t) Opcode::numOpcodes)
        return false;
    for (size_t i = 0; i < (size_t) Opcode::numOpcodes; ++i)
        if (opcodeRows[rowIndexes[i]].opcode != (Opcode) i)
            return false;
    return true;
}

constexpr bool isSortedByName()
{
    for (size_t i = 1; i < std::size (opcodeRows); ++i)
        if (! (opcodeRows[i - 1].name < opcodeRows[i].name))
            return false;
    return true;
}

static_assert (everyOpcodeHasOneRow());
static_assert (isSortedByName());
} // namespace detail

constexpr const OpcodeRow& rowOf (Opcode opcode)
{
    return opcodeRows[detail::rowIndexes[(size_t) opcode]];
}

// An opcode's default as the type of the field that holds it.
template <typename Value>
constexpr Value defaultOf (Opcode opcode)
{
    return (Value) rowOf (opcode).byDefault;
}
} // namespace quenvar::sfz
