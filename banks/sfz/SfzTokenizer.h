#pragma once

#include "banks/sfz/SfzOpcodeList.h"

#include <functional>
#include <map>
#include <string>

namespace quenvar
{
// Opcode name (lowercase) to its value text (trimmed, case and inner spaces
// kept), UTF-8, owning its strings: for callers that keep opcodes past the
// text they came from.
using SfzOpcodeMap = std::map<std::string, std::string, std::less<>>;

// The opcodes in force at each header level while the text is read.
struct SfzHeaderLevels
{
    SfzOpcodeList control, global, master, group, region;
};

// Second stage of the SFZ reader: reads headers and opcode=value pairs from
// preprocessed text, keeps the header levels with their clearing rules, and
// calls regionEnded once for every region, when the next header or the end
// of the text closes it, with the levels as they are at that moment. A
// <curve> header's opcodes stand apart from the levels: curveEnded, when
// given, is called with them once the curve is closed in the same way.
// The text is taken by value: opcode names are lowercased in place, and
// the lists the callbacks see point into it.
void tokenizeSfz (std::string text,
                  const std::function<void (const SfzHeaderLevels&)>& regionEnded,
                  const std::function<void (const SfzOpcodeList&)>& curveEnded = {});

// The same on a text the caller keeps, with the levels and the curve's
// list given: they are cleared first and keep their room afterwards, so
// that a caller reading many texts allocates for them once.
void tokenizeSfz (std::string& text,
                  SfzHeaderLevels& levels,
                  SfzOpcodeList& curve,
                  const std::function<void (const SfzHeaderLevels&)>& regionEnded,
                  const std::function<void (const SfzOpcodeList&)>& curveEnded);
} // namespace quenvar
