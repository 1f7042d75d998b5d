#pragma once

#include <juce_core/juce_core.h>

namespace quenvar::test
{
// Writes the bank homes the torture run swaps banks from (see the
// validator's --torture-banks): each subfolder of `folder` is a user data
// folder whose Velmora/ folder holds one bank. Two are generated here, one
// with extreme settings in every zone (pitch thrown far up, resonant
// filters, loops at rates from 22050 to 96000 Hz, a drum kit in bank 128)
// and one of a single plain recording; the small General MIDI bank that
// Debian installs is the third when it is there. Returns the number of
// homes, 0 on a failure to write.
int writeTortureBankHomes (const juce::File& folder);
} // namespace quenvar::test
