/*
 * Tests the language setting stored in a small text file, how the automatic choice follows the
 * locale environment, and the English text table. Setting-file tests run inside a TemporaryHome,
 * so languageFile and legacyLanguageFile point into a throwaway config folder. Locale tests set
 * LC_ALL, LC_MESSAGES and LANG together through LocaleEnvironment. Tests that change the
 * process-wide englishUi flag hold a LanguageFlagGuard so the value is put back. Writing the
 * setting and switching the flag are separate steps, and refreshLanguage is the call that carries
 * the file's choice into englishUi.
 */
#include "language/Language.h"
#include "language/TextTable.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace quenvar;
using quenvar::test::ScopedEnvironment;
using quenvar::test::TemporaryHome;

namespace
{
// Creates the parent folder first, so a file can be written where no config folder exists yet.
void writeFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    // Written without Unicode header bytes and with "\n" line endings, so the file holds only the
    // characters given.
    file.replaceWithText (text, false, false, "\n");
}

// Restores the process-wide flag so test order never matters.
struct LanguageFlagGuard
{
    // Captured at construction, before the test body stores a new value.
    bool saved = englishUi.load();
    ~LanguageFlagGuard() { englishUi.store (saved); }
};

struct LocaleEnvironment
{
    // A nullptr value is meant as "unset", matching the "(unset)" wording in the failure messages
    // below.
    ScopedEnvironment all, messages, lang;
    LocaleEnvironment (const char* lcAll, const char* lcMessages, const char* langValue)
        : all ("LC_ALL", lcAll), messages ("LC_MESSAGES", lcMessages), lang ("LANG", langValue)
    {
    }
};
} // namespace

TEST (LanguageSetting, FileLivesInProductFolderUnderRoamingData)
{
    TemporaryHome home;
    // The current file and the legacy file sit side by side under the same config folder; only the
    // product folder name differs.
    EXPECT_EQ (languageFile(), home.configFolder().getChildFile ("Velmora/idioma.txt"));
    EXPECT_EQ (legacyLanguageFile(), home.configFolder().getChildFile ("Quenvar/idioma.txt"));

    // Without XDG_CONFIG_HOME the roaming folder is ~/.config.
    ScopedEnvironment noXdg ("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ (languageFile(), home.home().getChildFile (".config/Velmora/idioma.txt"));
}

TEST (LanguageSetting, ContentsReadAsCodeOrAuto)
{
    struct Case
    {
        const char* content;
        const char* expected;
    };
    // Surrounding whitespace and case are dropped, so " EN \n" and "ES\r\n" read as codes. A word
    // such as "english", an empty file or an inner space all fall back to "auto".
    const Case cases[] = {
        { "es", "es" },
        { "en", "en" },
        { " EN \n", "en" },
        { "ES\r\n", "es" },
        { "\tauto\t", "auto" },
        { "english", "auto" },
        { "", "auto" },
        { "e s", "auto" },
        { "\xff\xfe\x00garbage", "auto" },
    };

    for (const auto& c : cases)
    {
        // A fresh home for each row, so one row's file never carries into the next.
        TemporaryHome home;
        writeFile (languageFile(), juce::String::fromUTF8 (c.content));
        EXPECT_EQ (readLanguageSetting(), juce::String (c.expected)) << "content: " << c.content;
    }
}

TEST (LanguageSetting, MissingFileReadsAsAuto)
{
    TemporaryHome home;
    EXPECT_EQ (readLanguageSetting(), "auto");
}

TEST (LanguageSetting, LegacyFileIsFallbackUntilProductFileIsWritten)
{
    TemporaryHome home;
    writeFile (legacyLanguageFile(), "es");
    // With only the legacy file present, its value is what is read.
    EXPECT_EQ (readLanguageSetting(), "es");

    // The write goes to the new file only. The legacy file keeps "es" but no longer decides,
    // because the new file now exists and is read first.
    writeLanguageSetting ("en");
    EXPECT_EQ (languageFile().loadFileAsString(), "en");
    EXPECT_EQ (readLanguageSetting(), "en");
    EXPECT_EQ (legacyLanguageFile().loadFileAsString(), "es");
}

TEST (LanguageSetting, FolderNamedLikeTheFileIsIgnored)
{
    TemporaryHome home;
    // A directory sits at the new file's path, so reading falls through to the legacy file and
    // gets "en".
    languageFile().createDirectory();
    writeFile (legacyLanguageFile(), "en");
    EXPECT_EQ (readLanguageSetting(), "en");
}

TEST (LanguageSetting, UnreadableFileReadsAsAuto)
{
    TemporaryHome home;
    writeFile (languageFile(), "en");
    // Root ignores permissions, so make the path unreadable by what it is: a
    // dangling symbolic link.
    languageFile().deleteFile();
    home.home().getChildFile ("nowhere").createSymbolicLink (languageFile(), true);
    // The link points at a target that does not exist, so the read fails and gives "auto", not the
    // "en" written earlier.
    EXPECT_EQ (readLanguageSetting(), "auto");
}

TEST (LanguageSetting, WrittenFileHoldsBareCode)
{
    TemporaryHome home;
    writeLanguageSetting ("auto");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (languageFile().loadFileAsData (bytes));
    // No newline and no header bytes: the file is exactly the four characters of "auto".
    EXPECT_EQ (bytes.toString(), "auto");
    EXPECT_EQ (bytes.getSize(), 4u);
}

TEST (LanguageChoice, ExplicitCodesIgnoreLocale)
{
    // LC_ALL says Spanish, yet explicit "en" and "es" decide without it.
    LocaleEnvironment locale ("es_ES.UTF-8", nullptr, nullptr);
    EXPECT_TRUE (resolvesToEnglish ("en"));
    EXPECT_FALSE (resolvesToEnglish ("es"));
}

TEST (LanguageChoice, AutoFollowsLocaleLanguage)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "Windows asks the user's locale (GetLocaleInfoW), not the environment";
#endif
    struct Case
    {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        bool english;
    };
    // Only the part before '_', '.' or '@' counts, ignoring case, and any language other than
    // Spanish resolves to English. LC_ALL outranks LC_MESSAGES and LANG, but an empty LC_ALL is
    // passed over, so "es_MX" decides in that row. "C" and "POSIX" count as English even when LANG
    // says Spanish.
    const Case cases[] = {
        { "es", nullptr, nullptr, false },
        { "ES", nullptr, nullptr, false },
        { "es_AR.UTF-8", nullptr, nullptr, false },
        { "es@euro", nullptr, nullptr, false },
        { "ca_ES.UTF-8", nullptr, nullptr, true },
        { "pt_BR", nullptr, nullptr, true },
        { "", "es_MX", "en_GB", false },
        { nullptr, nullptr, "es_ES", false },
        { "en_US", nullptr, "es_ES", true },
        { nullptr, nullptr, nullptr, true }, // failed query counts as "en"
        { "C", nullptr, "es_ES", true },
        { "POSIX", nullptr, nullptr, true },
        { "C.UTF-8", nullptr, nullptr, true },
    };

    for (const auto& c : cases)
    {
        LocaleEnvironment locale (c.lcAll, c.lcMessages, c.lang);
        EXPECT_EQ (resolvesToEnglish ("auto"), c.english)
            << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)") << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "(unset)")
            << " LANG=" << (c.lang ? c.lang : "(unset)");
        // Any value other than "en" or "es" is expected to behave exactly like "auto".
        EXPECT_EQ (resolvesToEnglish ("anything else"), c.english);
    }
}

TEST (LanguageChoice, RefreshReadsTheFileEveryTime)
{
    LanguageFlagGuard guard;
    TemporaryHome home;

    // The first choice is written too: Windows asks the user's locale, not
    // the environment a test can set.
    writeLanguageSetting ("es");
    refreshLanguage();
    EXPECT_FALSE (englishUi.load());

    writeLanguageSetting ("en");
    EXPECT_FALSE (englishUi.load()) << "writing the setting alone must not switch the language";
    refreshLanguage();
    // Only after the refresh does the flag follow the file's new "en".
    EXPECT_TRUE (englishUi.load());
}

// The 46 texts of the instrument's first window, and the 34 that the
// browser, the meter, the sizes and the parts view brought.
TEST (TextTable, HoldsEightyPairs)
{
    EXPECT_EQ (textPairs().size(), 80u);
}

TEST (Translate, EnglishLooksUpExactBytes)
{
    LanguageFlagGuard guard;
    englishUi.store (true);

    EXPECT_EQ (tr ("Liberacion"), "Release");
    EXPECT_EQ (tr ("Liberación"), "Release");
    EXPECT_EQ (tr ("Transposición"), "Transpose");
    EXPECT_EQ (tr ("Salida"), "Output");
    EXPECT_EQ (tr (" instrumentos"), " instruments");
    EXPECT_EQ (tr ("Sin SoundFont: pulsa \"Cargar SoundFont...\""), "No SoundFont: press \"Load SoundFont...\"");
    EXPECT_EQ (tr ("Lo descargado llegó dañado. Vuelve a pulsar \"Descargar sonidos\"."),
               "The download arrived damaged. Press \"Download sounds\" again.");
    EXPECT_EQ (tr ("Idioma: automático"), "Language: automatic");

    // Near misses pass through unchanged.
    EXPECT_EQ (tr ("Preset "), "Preset ");
    EXPECT_EQ (tr ("Liberacíon"), juce::String::fromUTF8 ("Liberacíon"));
    EXPECT_EQ (tr ("Salida "), "Salida ");
    EXPECT_EQ (tr ("instrumentos"), "instrumentos");
    EXPECT_EQ (tr ("salida"), "salida");
    EXPECT_EQ (tr (nullptr), "");
}

TEST (Translate, SpanishPassesEverythingThrough)
{
    LanguageFlagGuard guard;
    englishUi.store (false);

    EXPECT_EQ (tr ("Salida"), "Salida");
    EXPECT_EQ (tr ("Liberación"), juce::String::fromUTF8 ("Liberación"));
    EXPECT_EQ (tr (nullptr), "");
}

TEST (Translate, HostNameTextsNameTheCatalogueHost)
{
    LanguageFlagGuard guard;
    englishUi.store (true);
    // ASSERT stops the test if the build defines an empty host, since the texts would then name no
    // host at all.
    const juce::String host (VELMORA_DOWNLOAD_HOST);
    ASSERT_TRUE (host.isNotEmpty());
    // The Spanish text is built at run time from the host, so the table entry must match it byte
    // for byte.
    EXPECT_EQ (tr (("Buscando los sonidos en " + host + "...").toRawUTF8()), "Looking for the sounds on " + host + "...");
}
