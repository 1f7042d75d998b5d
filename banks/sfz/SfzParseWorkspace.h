#pragma once

#include "banks/sfz/SfzControllerOpcodes.h"
#include "banks/sfz/SfzOpcodes.h"
#include "banks/sfz/SfzPreprocessor.h"
#include "banks/model/SfzRegionDef.h"
#include "banks/sfz/SfzSamplePaths.h"
#include "banks/sfz/SfzSharedExtras.h"
#include "banks/sfz/SfzTokenizer.h"

#include <string>
#include <vector>

namespace quenvar
{
// The room one SFZ parse works in: the texts read and their lines, the
// preprocessed text, the header levels, the opcodes gathered for a region
// and the regions made. A parse leaves its room and its regions in place,
// and the next parse through the same workspace reuses the room instead of
// allocating again, which is what a caller parsing many texts in a row
// (the fuzz target) wants. One parse at a time; a reader that parses once
// makes its own.
class SfzParseWorkspace
{
public:
    // The regions of the last parse, valid until the next one.
    const std::vector<SfzRegionDef>& regions() const noexcept { return definitions; }

    // Lets go of the last parse's regions, keeping their list's room. A
    // caller that checks what each parse leaves allocated (the fuzzer's
    // leak check) clears them once it is done with them.
    void clearRegions() noexcept { definitions.clear(); }

private:
    friend struct SfzParse;

    SfzPreprocessor preprocessor;
    std::string text;
    SfzHeaderLevels levels;
    SfzOpcodeList curve;
    sfz::RegionOpcodes regionOpcodes;
    sfz::ControllerOpcodesFound controllerOpcodes;
    SfzSamplePaths samplePaths;
    SfzSharedExtras sharedExtras;
    std::vector<SfzRegionDef> definitions;
};
} // namespace quenvar
