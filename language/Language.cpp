/*
 * Chooses the interface language and translates texts. readLanguageSetting reads the per-user
 * file, falling back to the older folder; resolvesToEnglish turns that setting into a flag; and
 * refreshLanguage stores the flag in englishUi, which tr consults before looking up each Spanish
 * text's English pair.
 */
#include "Language.h"

#include "platform/Locale.h"
#include "platform/UserFolders.h"
#include "TextTable.h"

namespace quenvar
{
std::atomic<bool> englishUi { false };

namespace
{
juce::File settingFileIn (const char* productFolder)
{
    // With no known base folder the path is built on an empty base, which
    // resolves against the root and is simply never found.
    const auto base = platform::roamingAppDataFolder();
    const auto basePath = base == juce::File() ? juce::String() : base.getFullPathName();
    return juce::File (basePath + "/" + productFolder + "/idioma.txt");
}

juce::String localeLanguage()
{
    juce::String name;
    // When the platform call fails, English is assumed; only an empty name returned by it falls
    // back to JUCE's display language.
    if (! platform::localeLanguageName (name))
        name = "en";
    if (name.isEmpty())
        name = juce::SystemStats::getDisplayLanguage();
    return name;
}
} // namespace

juce::File languageFile()
{
    return settingFileIn ("Velmora");
}

juce::File legacyLanguageFile()
{
    return settingFileIn ("Quenvar");
}

juce::String readLanguageSetting()
{
    auto file = languageFile();
    // The legacy file is read only when the current one is missing.
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        file = legacyLanguageFile();

    const auto code = file.existsAsFile() ? file.loadFileAsString().trim().toLowerCase() : juce::String();
    if (code == "es" || code == "en")
        return code;
    return "auto";
}

bool resolvesToEnglish (const juce::String& setting)
{
    if (setting == "es")
        return false;
    if (setting == "en")
        return true;
    // Only a locale name equal to "es" in any case keeps Spanish; every other name, an empty one
    // included, gives English.
    return localeLanguage().toLowerCase() != "es";
}

void refreshLanguage()
{
    englishUi.store (resolvesToEnglish (readLanguageSetting()));
}

void useEnglishForEveryone()
{
    englishUi.store (true);
}

juce::String tr (const char* spanish)
{
    const auto& pairs = textPairs();
    if (spanish == nullptr)
        return {};

    if (englishUi.load())
    {
        const auto found = pairs.find (std::string (spanish));
        if (found != pairs.end())
            return juce::String::fromUTF8 (found->second.c_str());
    }
    return juce::String::fromUTF8 (spanish);
}

void writeLanguageSetting (const juce::String& code)
{
    const auto file = languageFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithText (code, false, false, nullptr);
}
} // namespace quenvar
