#pragma once

#include "banks/model/BankError.h"

#include <juce_core/juce_core.h>

namespace quenvar
{
// The words, in the current language, that tell the user why a bank did not
// load. None gives the empty text; a code beyond the known ones gives the
// general "could not load" text.
juce::String bankErrorText (BankError error);
} // namespace quenvar
