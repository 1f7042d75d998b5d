#pragma once

#include "TortureOptions.h"
#include "ValidationReport.h"

namespace quenvar::validate
{
// Nothing a host does may take the instrument down. In three phases (one,
// two and eight instances at once) each instance plays on an audio thread
// of its own (TorturePlayer: every block of another size, every parameter
// moved every block, program changes, dense notes, bends and controller
// storms), while the message thread opens and closes editors, releases and
// prepares instances at other rates and block sizes in any order, and
// selects programs, and the state is saved and restored (banks swapped)
// meanwhile. Every sample must be finite and within +-4; a hang ends the
// run through the watchdog. With the real-time watch preloaded, every
// allocation, lock, wait, file or network call inside processBlock is
// reported, and everything but the named locks fails the check.
void checkTorture (const InstanceFactory& create, const TortureOptions& options, ValidationReport& report);
} // namespace quenvar::validate
