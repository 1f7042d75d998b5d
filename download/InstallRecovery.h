#pragma once

#include "BankPaths.h"

namespace quenvar
{
// Brings one bank back to a stable state after a swap cut short by a crash.
// The bank folder is kept when it carries its marker (the new bank made it
// into place); otherwise a previous installation that carries one is put
// back, and so is an unmarked one when the bank folder is missing. The
// previous-installation folder is gone afterwards unless it cannot be moved
// or deleted.
void finishOrRollBackSwap (const BankPaths& paths);

// Clears what interrupted installations left in the banks folder: every
// swap is finished or rolled back, staging folders and part files are
// deleted. The caller holds the folder's BanksFolderLock.
void recoverInterruptedInstalls (const juce::File& banksFolder);
} // namespace quenvar
