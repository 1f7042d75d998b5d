/*
 * Checks the status line shown for each download state and error, in Spanish and English.
 * downloadStatusText takes a state, an error, downloaded and total bytes, and an install fraction.
 * The byte counts shape the text only while downloading, and the fraction only while installing.
 * The language comes from the global englishUi flag, which every test restores through
 * LanguageFlagGuard.
 */
#include "download/DownloadStatusText.h"
#include "language/CatalogueHost.h"
#include "language/Language.h"

#include <gtest/gtest.h>

using namespace quenvar;

namespace
{
// Saves the flag in its member initializer and restores it in the destructor, so a test that
// switches language leaves the global as it found it.
struct LanguageFlagGuard
{
    bool saved = englishUi.load();
    ~LanguageFlagGuard() { englishUi.store (saved); }
};

juce::String statusFor (DownloadState state, DownloadError error = DownloadError::none)
{
    // Zero bytes and zero progress, since the fixed texts do not use them.
    return downloadStatusText (state, error, 0, 0, 0.0);
}

struct Expected
{
    DownloadState state;
    DownloadError error;
    const char* spanish;
    const char* english;
};

// A failed state with no error or an unknown code (42) falls back to the unreadable-catalogue
// text. An out-of-range state value (8) with noDiskSpace still gives the disk-space text.
const Expected fixedTexts[] = {
    { DownloadState::idle, DownloadError::none, "", "" },
    { DownloadState::searching, DownloadError::none, "Buscando los sonidos en " VELMORA_DOWNLOAD_HOST "...", "Looking for the sounds on " VELMORA_DOWNLOAD_HOST "..." },
    { DownloadState::verifying, DownloadError::none, "Comprobando la descarga...", "Checking the download..." },
    { DownloadState::installed, DownloadError::none, "Sonidos instalados.", "Sounds installed." },
    { DownloadState::cancelled, DownloadError::none, "Descarga cancelada.", "Download cancelled." },
    { DownloadState::failed, DownloadError::cannotConnect, "No se puede conectar con " VELMORA_DOWNLOAD_HOST ". Comprueba la conexión a internet.", "Can't connect to " VELMORA_DOWNLOAD_HOST ". Check your internet connection." },
    { DownloadState::failed, DownloadError::noDiskSpace, "No hay espacio en el disco: hacen falta unos 1,2 GB libres.", "Not enough disk space: about 1.2 GB free is needed." },
    { DownloadState::failed, DownloadError::interrupted, "La descarga se cortó. Vuelve a pulsar \"Descargar sonidos\".", "The download was interrupted. Press \"Download sounds\" again." },
    { DownloadState::failed, DownloadError::hashMismatch, "Lo descargado llegó dañado. Vuelve a pulsar \"Descargar sonidos\".", "The download arrived damaged. Press \"Download sounds\" again." },
    { DownloadState::failed, DownloadError::badArchive, "Lo descargado llegó dañado. Vuelve a pulsar \"Descargar sonidos\".", "The download arrived damaged. Press \"Download sounds\" again." },
    { DownloadState::failed, DownloadError::cannotInstall, "No se pudieron instalar los sonidos en la carpeta de Velmora.", "The sounds could not be installed in Velmora's folder." },
    { DownloadState::failed, DownloadError::unreadableCatalogue, "La lista de sonidos de " VELMORA_DOWNLOAD_HOST " no se entiende. Prueba más tarde.", "The sound list on " VELMORA_DOWNLOAD_HOST " can't be read. Try again later." },
    { DownloadState::failed, DownloadError::none, "La lista de sonidos de " VELMORA_DOWNLOAD_HOST " no se entiende. Prueba más tarde.", "The sound list on " VELMORA_DOWNLOAD_HOST " can't be read. Try again later." },
    { DownloadState::failed, (DownloadError) 42, "La lista de sonidos de " VELMORA_DOWNLOAD_HOST " no se entiende. Prueba más tarde.", "The sound list on " VELMORA_DOWNLOAD_HOST " can't be read. Try again later." },
    { (DownloadState) 8, DownloadError::noDiskSpace, "No hay espacio en el disco: hacen falta unos 1,2 GB libres.", "Not enough disk space: about 1.2 GB free is needed." },
};
} // namespace

TEST (DownloadStatusText, FixedTextsInBothLanguages)
{
    LanguageFlagGuard guard;

    for (const auto& expected : fixedTexts)
    {
        englishUi = false;
        // The Spanish expectations hold accented characters, so they are decoded as UTF-8; the
        // English ones are plain ASCII.
        EXPECT_EQ (statusFor (expected.state, expected.error), juce::String::fromUTF8 (expected.spanish));
        englishUi = true;
        EXPECT_EQ (statusFor (expected.state, expected.error), juce::String (expected.english));
    }
}

TEST (DownloadStatusText, CodeMattersOnlyWhenFailed)
{
    LanguageFlagGuard guard;
    englishUi = true;
    // Cancelled and idle ignore the error code they are given.
    EXPECT_EQ (statusFor (DownloadState::cancelled, DownloadError::noDiskSpace), "Download cancelled.");
    EXPECT_EQ (statusFor (DownloadState::idle, DownloadError::cannotConnect), "");
}

TEST (DownloadStatusText, DownloadingShowsWholeMegabytes)
{
    LanguageFlagGuard guard;
    englishUi = true;
    // Megabytes are bytes / 1048576, truncated: 37 MB plus 1048575 bytes shows 37. A 1048575-byte
    // total shows 0 / 0.
    EXPECT_EQ (downloadStatusText (DownloadState::downloading, DownloadError::none, 37 * 1048576 + 1048575, 980LL * 1048576, 0.0),
               "Downloading sounds: 37 / 980 MB");
    EXPECT_EQ (downloadStatusText (DownloadState::downloading, DownloadError::none, 1048575, 1048575, 0.0),
               "Downloading sounds: 0 / 0 MB");
    EXPECT_EQ (downloadStatusText (DownloadState::downloading, DownloadError::none, 0, 5000LL * 1048576, 0.0),
               "Downloading sounds: 0 / 5000 MB");

    englishUi = false;
    EXPECT_EQ (downloadStatusText (DownloadState::downloading, DownloadError::none, 2 * 1048576, 3 * 1048576, 0.0),
               "Descargando sonidos: 2 / 3 MB");
}

TEST (DownloadStatusText, InstallingShowsTruncatedPercent)
{
    LanguageFlagGuard guard;
    englishUi = true;
    // The fraction times 100, truncated: 0.429 gives 42, 0.999 gives 99, and 1.0 gives 100.
    EXPECT_EQ (downloadStatusText (DownloadState::installing, DownloadError::none, 0, 0, 0.429), "Installing the sounds: 42 %");
    EXPECT_EQ (downloadStatusText (DownloadState::installing, DownloadError::none, 0, 0, 0.0), "Installing the sounds: 0 %");
    EXPECT_EQ (downloadStatusText (DownloadState::installing, DownloadError::none, 0, 0, 1.0), "Installing the sounds: 100 %");

    englishUi = false;
    EXPECT_EQ (downloadStatusText (DownloadState::installing, DownloadError::none, 0, 0, 0.999), "Instalando los sonidos: 99 %");
}
