#pragma once

#include <juce_core/juce_core.h>

namespace quenvar::platform
{
// The ISO 639 language of the user's locale ("es", "en", ...). On Linux it
// is taken from LC_ALL, LC_MESSAGES or LANG, whichever is first set and not
// empty, cut before any territory, codeset or modifier; on Windows it is the
// user's default locale's ISO 639 name. Returns false when no language can
// be told: nothing set, the plain "C"/"POSIX" locale, or a failed query.
bool localeLanguageName (juce::String& languageOut);
} // namespace quenvar::platform
