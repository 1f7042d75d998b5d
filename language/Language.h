#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace quenvar
{
// True while the interface speaks English. Written only by refreshLanguage()
// and useEnglishForEveryone(), read only by tr().
extern std::atomic<bool> englishUi;

// The per-user language setting file ("es", "en" or "auto").
juce::File languageFile();

// Where an older release kept the same setting; read, never written.
juce::File legacyLanguageFile();

// "es", "en" or "auto"; anything unreadable or unknown counts as "auto".
juce::String readLanguageSetting();

// Whether a setting means English; "auto" follows the user's locale.
bool resolvesToEnglish (const juce::String& setting);

// Reads the setting again and stores the outcome in englishUi.
void refreshLanguage();

// English whatever the setting and the locale say: for texts made once and
// shipped to every user, such as a plug-in bundle's description.
void useEnglishForEveryone();

// The display text of a Spanish source text in the current language. Texts
// without a pair, and everything while Spanish is selected, pass unchanged.
juce::String tr (const char* spanish);

// Stores a language code as the setting; a failure is silently dropped.
void writeLanguageSetting (const juce::String& code);
} // namespace quenvar
