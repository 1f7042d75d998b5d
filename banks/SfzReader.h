#pragma once

#include "SfzOpcodeUsage.h"
#include "SfzParseWorkspace.h"
#include "SfzPreprocessor.h"
#include "SfzRegionDef.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace quenvar
{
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
