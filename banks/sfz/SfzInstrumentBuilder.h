#pragma once

#include "banks/model/SfzInstrumentStore.h"

namespace quenvar
{
// Builds one SFZ instrument of a store, if it is not built yet: decodes the
// sample files its regions name (each file once per bank, failures
// remembered), turns every definition whose sample has frames into a Region
// (a stereo sample into a left and a right region that form a pair) and
// publishes the list. Takes the store's buildLock for the whole build, so
// two builders of one instrument build it once. Returns true when this call
// published the list.
bool buildSfzInstrument (SfzInstrumentStore& store, int index);

// A playable region from a definition and one channel of its decoded sample
// (at least one frame): the frame window from offset to end, clamped into
// the sample, and the loop, kept only when it lies inside the window and
// spans two frames or more.
Region regionFromDefinition (const SfzRegionDef& definition, const SampleBuffer& sample, int channel = 0);
} // namespace quenvar
