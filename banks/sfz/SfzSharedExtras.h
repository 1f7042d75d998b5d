#pragma once

#include "banks/sfz/SfzExtrasBuilder.h"

#include <array>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace quenvar
{
// The extras of the regions of one parse. The regions of a group usually
// differ in their sample and keys and say nothing of their own about the
// extras, so a region whose extras opcodes read the same as the previous
// region's shares that region's copy instead of allocating its own.
//
// The values remembered point into the text being read, so one object
// serves the regions of one tokenizer run, or is restarted before the next.
class SfzSharedExtras
{
public:
    std::shared_ptr<const SfzRegionExtras> extrasFor (const sfz::RegionOpcodes& opcodes, int64_t noteOffset);

    // Forgets the last region's extras, keeping the room for its points:
    // the next text may lie where the last one did, and a value of it must
    // not pass for one remembered from before.
    void restart() noexcept;

private:
    bool sameAsLast (const sfz::RegionOpcodes& opcodes, int64_t noteOffset) const;
    void remember (const sfz::RegionOpcodes& opcodes, int64_t noteOffset, const sfz::OpcodeSet& read);

    std::shared_ptr<const SfzRegionExtras> last;
    int64_t lastNoteOffset = 0;
    // The opcodes the last extras were read from, each with its value then
    // (a view without data when absent), and its amp_velcurve_N points.
    // Held in place, so that a parse allocates only for the points.
    std::array<sfz::Opcode, (size_t) sfz::Opcode::numOpcodes> looked {};
    std::array<std::string_view, (size_t) sfz::Opcode::numOpcodes> values {};
    size_t numLooked = 0;
    std::vector<std::pair<int, std::string_view>> velcurve;
};
} // namespace quenvar
