#pragma once

#include "banks/model/SfzOpcodeTable.h"
#include "banks/sfz/SfzTokenizer.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quenvar::sfz
{
// A set of opcodes, one bit each.
using OpcodeSet = std::bitset<(size_t) Opcode::numOpcodes>;

// The values of the honoured opcodes that apply to one region, gathered in
// one pass over its header levels: control first, then global, master,
// group and region, a later level replacing an earlier one's value. Points
// into the levels, so it lives only as long as they stay unchanged.
class RegionOpcodes
{
public:
    // Empty until read; a reader of many regions keeps one and reads each
    // region's levels into it, so that its points keep their room.
    RegionOpcodes() = default;

    // Gathers the levels' values in place of what was gathered before.
    void read (const SfzHeaderLevels& levels);

    // The value text, or null when no level gives the opcode.
    const std::string_view* find (Opcode opcode) const { return values[(size_t) opcode]; }

    // The points of "amp_velcurve_N" (N a velocity 0..127), in the order
    // first given, each with the value of the last level that gives it.
    using VelcurvePoint = std::pair<int, const std::string_view*>;
    const std::vector<VelcurvePoint>& velcurve() const { return velcurvePoints; }

private:
    void addVelcurvePoint (std::string_view name, const std::string_view& value);

    std::array<const std::string_view*, (size_t) Opcode::numOpcodes> values {};
    std::vector<VelcurvePoint> velcurvePoints;
};

// Whether an opcode's name is one of the controller opcodes (see
// controllerOpcodeNamed), looked up once per header entry.
bool namesAController (const SfzOpcodeList& list, const SfzOpcodeList::Entry& entry);

// Whether the player acts on an opcode: the opcodes of opcodeRows,
// amp_velcurve_N and the controller opcodes; false for names the reader
// does not know.
bool isHonoured (std::string_view name);

// Conversions from opcode values to the instrument model's units. Every
// reader of a number takes the value text as a decimal number and gives 0
// when it is not numeric, held inside the opcode's bounds; an absent opcode
// gives its default (see opcodeRows).

// The value text of an opcode, empty when it is absent.
std::string_view text (const RegionOpcodes& opcodes, Opcode opcode);

// The number an opcode's value text gives, or its default when value is null.
double number (Opcode opcode, const std::string_view* value);
double number (const RegionOpcodes& opcodes, Opcode opcode);

// A value text read as a decimal number, 0 when it is not numeric.
double number (std::string_view text);

// The number's integer part (fraction dropped), held inside the type's range.
int32_t integer32 (const RegionOpcodes& opcodes, Opcode opcode);
int64_t integer64 (const RegionOpcodes& opcodes, Opcode opcode);
int64_t integer64 (double value);

// A number held inside the range of float, so that converting it is defined.
float toFloat (double value);

// Semitones added to every key a region gives: 12 x "octave_offset" +
// "note_offset", both read from the control level.
int64_t noteOffset (const SfzOpcodeList& control);

// A key given as a number ("61") or as a note name ("c#4", "db4"; c4 is 60,
// c-1 is 0), plus noteOffset. An empty, negative or unreadable value gives
// fallback, without the offset. The caller clamps the result to 0..127.
int64_t note (std::string_view value, int64_t fallback, int64_t noteOffset);

// Attenuation in centibels from "amplitude" (percent) and "volume" (dB).
float attenuation (double amplitudePercent, double volumeDecibels);

// Sustain level "ampeg_sustain" (percent of full level) as centibels below
// full level; 0 or less is effectively silent.
float sustainAttenuation (double percent);

// The loop mode named by "loop_mode"/"loopmode": 0 (no loop), 1
// (continuous), 3 (until release), or -1 when the text names none of them,
// so that the sample file's own loop decides.
int32_t loopMode (std::string_view text);

// The centibel value standing for silence.
constexpr float silentCentibels = 1440.0f;
} // namespace quenvar::sfz
