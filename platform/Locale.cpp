#include "Locale.h"

#include "Environment.h"

#if JUCE_WINDOWS
 #include <windows.h>
#endif

namespace quenvar::platform
{
#if JUCE_WINDOWS
// The user's default locale as Windows keeps it; the environment plays no
// part. A zero-filled buffer one unit longer than the size passed, so the
// answer always ends in a zero.
bool localeLanguageName (juce::String& languageOut)
{
    languageOut.clear();

    wchar_t buffer[256] = {};
    if (GetLocaleInfoW (LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, buffer, 255) <= 0)
        return false;

    languageOut = juce::String (buffer);
    return true;
}
#else
bool localeLanguageName (juce::String& languageOut)
{
    languageOut.clear();

    juce::String locale;
    for (auto* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        locale = environmentVariable (variable);
        if (locale.isNotEmpty())
            break;
    }

    const auto language = locale.upToFirstOccurrenceOf ("_", false, false)
                              .upToFirstOccurrenceOf (".", false, false)
                              .upToFirstOccurrenceOf ("@", false, false);

    if (locale.isEmpty() || language == "C" || language == "POSIX")
        return false;

    languageOut = language;
    return true;
}
#endif
} // namespace quenvar::platform
