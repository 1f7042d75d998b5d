#pragma once

#include "banks/model/SF2File.h"

#include <array>
#include <atomic>

namespace quenvar
{
// Which instrument each of the sixteen parts plays, and the bank select and
// program each last received. It follows the General MIDI conventions the
// way FluidSynth's default ("gs" bank select) does: controller 0 chooses the
// bank, controller 32 is ignored, a drum part plays bank 128 whatever
// controller 0 says. Channel 10 is a drum part, unless the bank has no banks
// of its own (an SFZ folder, a SoundFont with bank 0 only): it is then an
// ordinary part.
//
// A bank and program the bank lacks plays the same program in bank 0 (a
// drum part: the standard kit, 128:0); failing that too, the part keeps its
// instrument.
class PartPrograms
{
public:
    static constexpr int numParts = 16;
    static constexpr int drumChannel = 10;
    static constexpr int percussionBank = 128;

    PartPrograms();

    // Every part back to its power-on program (bank 0 program 0, channel 10
    // the standard kit) for `bank` (null: every part at position 0).
    void reset (const SF2File* bank) noexcept;

    // Controller 0 of a channel (1..16).
    void bankSelect (int channel, int value) noexcept;

    // A program change on a channel; true when the part's instrument changed.
    bool programChange (const SF2File& bank, int channel, int program) noexcept;

    // Makes a part a drum part (or an ordinary one again) and selects its
    // program in the matching bank.
    bool setDrums (const SF2File& bank, int channel, bool drums) noexcept;

    // The instrument a part plays (a position in the bank's list). Any thread.
    int preset (int channel) const noexcept;
    void select (int channel, int presetIndex) noexcept;

    bool isDrumPart (int channel) const noexcept;

    // Whether a bank has a percussion bank: some instrument in a bank other
    // than 0, and not an SFZ folder.
    static bool hasBanks (const SF2File& bank) noexcept;

    // The first instrument with this bank and program, or -1.
    static int find (const SF2File& bank, int bankNumber, int program) noexcept;

private:
    struct Part
    {
        int bankMsb = 0;
        int program = 0;
        bool drums = false;
    };

    static size_t index (int channel) noexcept;
    int resolve (const SF2File& bank, const Part& part) const noexcept;

    std::array<Part, numParts> parts {};
    std::array<std::atomic<int>, numParts> presets {};
};
} // namespace quenvar
