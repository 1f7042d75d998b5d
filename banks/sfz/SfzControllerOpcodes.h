#pragma once

#include "banks/model/Region.h"
#include "banks/sfz/SfzTokenizer.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace quenvar::sfz
{
// What an opcode whose name ends in a controller number says about that
// controller.
enum class ControllerOpcode : uint8_t
{
    amount, // moves a RegionControllers::ControllerTarget
    lo, // loccN
    hi, // hiccN
    start, // set_ccN
    curve, // *_curveccN: the curve an amount of the same target and controller follows
};

struct ControllerOpcodeName
{
    ControllerOpcode kind = ControllerOpcode::amount;
    RegionControllers::ControllerTarget target = RegionControllers::ControllerTarget::volumeDecibels;
    int controller = 0;

    bool operator<(const ControllerOpcodeName& other) const
    {
        return std::tie (kind, target, controller) < std::tie (other.kind, other.target, other.controller);
    }
};

// The kind, target and controller (0..127) a name such as "volume_oncc11",
// "ampeg_attackcc1" or "locc64" gives; nothing for any other name.
std::optional<ControllerOpcodeName> controllerOpcodeNamed (std::string_view name);

// The controller opcodes that apply to one region, gathered over its header
// levels as the other opcodes are (a later level replaces an earlier one's
// value for the same opcode), and their values read into the region's lists
// in order of target and controller: controller values held to 0..127,
// amounts kept finite, and past each list's capacity the rest left out.
// The opcodes are gathered into found, whose room a reader of many regions
// keeps.
using ControllerOpcodesFound = std::vector<std::pair<ControllerOpcodeName, const std::string_view*>>;
void readControllerOpcodes (const SfzHeaderLevels& levels, Region& region, ControllerOpcodesFound& found);
} // namespace quenvar::sfz
