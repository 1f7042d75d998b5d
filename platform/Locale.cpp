#include "Locale.h"

#include "Environment.h"

namespace quenvar::platform
{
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
} // namespace quenvar::platform
