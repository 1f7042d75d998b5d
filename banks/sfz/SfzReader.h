#pragma once

#include "banks/sfz/SfzOpcodeUsage.h"
#include "banks/sfz/SfzParseWorkspace.h"
#include "banks/sfz/SfzPreprocessor.h"
#include "banks/model/SfzRegionDef.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace quenvar
{
// The SFZ reader, end to end. A bank folder's .sfz files are each read
// through these stages, on the message thread when the bank loads:
//   1. SfzFileSource gives the bytes of the file and of every file it
//      includes (from disk; from memory for the tests and the fuzz target).
//   2. SfzPreprocessor makes them one plain text: comments removed,
//      #include expanded, #define taken out and macros replaced.
//   3. tokenizeSfz (SfzTokenizer) walks its headers and opcodes, keeping
//      what is in force at each header level (control, global, master,
//      group, region) as pieces of the text (SfzOpcodeList), and hands on
//      each region's opcodes.
//   4. SfzRegionBuilder makes a region's definition from them (keys,
//      velocities, tuning, loop, amplitude envelope, the sample's absolute
//      path through SfzSamplePaths), or none for a region that is never
//      played. SfzExtrasBuilder reads its SFZ-only opcodes (conditions,
//      shaping, groups, filter and envelopes) into SfzRegionExtras, shared
//      between alike regions by SfzSharedExtras; SfzSynthesisBuilder moves
//      the filter and envelopes into the synthesis every format uses. Every
//      opcode's default and bounds are in one table (SfzOpcodeTable,
//      SfzOpcodes, SfzControllerOpcodes).
// BankReader keeps each instrument's definitions in the bank's
// SfzInstrumentStore; when one is selected, SfzInstrumentBuilder decodes its
// samples (SfzSampleDecoder) and publishes its regions for the voices.
// SfzParseWorkspace is the room a parse works in; SfzOpcodeUsage counts the
// opcodes the player honours and those it passes over.

// Reads one .sfz file, with the files it includes, into its playable regions
// in the order in which they end in the text. Sample files are not opened;
// their paths are made absolute against the folder of this file, also for
// regions that come from included files. Unrecognised headers and opcodes
// are ignored and the reader never fails: a missing or unreadable file, or
// one without playable regions, gives an empty list.
std::vector<SfzRegionDef> parseSfzFile (const juce::File& file);

// The same, reading the file and its includes through source instead of
// from disk, with at most workLimit bytes of preprocessing work (see
// SfzPreprocessor::maximumWork).
std::vector<SfzRegionDef> parseSfzFile (const juce::File& file, SfzFileSource& source, size_t workLimit = SfzPreprocessor::maximumWork);

// The same, working in workspace's room, which the next parse through it
// reuses: for callers that parse many texts in a row. The regions are
// the workspace's, valid until its next parse.
const std::vector<SfzRegionDef>& parseSfzFile (const juce::File& file, SfzFileSource& source, size_t workLimit, SfzParseWorkspace& workspace);

// The same, from disk, also counting into usage the opcodes of every
// region it yields.
std::vector<SfzRegionDef> parseSfzFile (const juce::File& file, SfzOpcodeUsage& usage);
} // namespace quenvar
