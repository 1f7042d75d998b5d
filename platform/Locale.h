#pragma once

#include <juce_core/juce_core.h>

namespace quenvar::platform
{
// The ISO 639 language of the user's locale ("es", "en", ...), taken from
// LC_ALL, LC_MESSAGES or LANG, whichever is first set and not empty, cut
// before any territory, codeset or modifier. Returns false when no language
// can be told: nothing set, or the plain "C"/"POSIX" locale.
bool localeLanguageName (juce::String& languageOut);
} // namespace quenvar::platform
