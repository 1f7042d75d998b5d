/*
 * Turns the worker's published state into one translated status line: each state has a fixed text,
 * downloading adds whole megabytes, installing adds a percentage, and failure picks its text by
 * error code.
 */
#include "DownloadStatusText.h"

#include "language/CatalogueHost.h"
#include "language/Language.h"

namespace quenvar
{
namespace
{
// Integer division truncates: 1,572,864 bytes (1.5 MB) shows as 1.
juce::String wholeMegabytes (juce::int64 bytes)
{
    return juce::String (bytes / 1048576);
}

juce::String failureText (DownloadError error)
{
    switch (error)
    {
        case DownloadError::cannotConnect:
            return tr ("No se puede conectar con " VELMORA_DOWNLOAD_HOST ". Comprueba la conexión a internet.");
        case DownloadError::noDiskSpace:
            return tr ("No hay espacio en el disco: hacen falta unos 1,2 GB libres.");
        case DownloadError::interrupted:
            return tr ("La descarga se cortó. Vuelve a pulsar \"Descargar sonidos\".");
        case DownloadError::hashMismatch:
        // A digest that does not match and an archive that failed to unpack both ask the user to
        // download again.
        case DownloadError::badArchive:
            return tr ("Lo descargado llegó dañado. Vuelve a pulsar \"Descargar sonidos\".");
        case DownloadError::cannotInstall:
            return tr ("No se pudieron instalar los sonidos en la carpeta de Velmora.");
        // None, an unreadable catalogue and any unknown code all fall to the catalogue text, so a
        // failed state always gets a message.
        case DownloadError::none:
        case DownloadError::unreadableCatalogue:
        default:
            return tr ("La lista de sonidos de " VELMORA_DOWNLOAD_HOST " no se entiende. Prueba más tarde.");
    }
}
} // namespace

juce::String downloadStatusText (DownloadState state,
                                 DownloadError error,
                                 juce::int64 downloadedBytes,
                                 juce::int64 totalBytes,
                                 double progress)
{
    switch (state)
    {
        case DownloadState::idle:
            return {};
        case DownloadState::searching:
            return tr ("Buscando los sonidos en " VELMORA_DOWNLOAD_HOST "...");
        case DownloadState::downloading:
            // Each count is truncated on its own, so 5,000,000 of 10,000,000 bytes reads "4 / 9
            // MB".
            return tr ("Descargando sonidos:") + " " + wholeMegabytes (downloadedBytes)
                   + " / " + wholeMegabytes (totalBytes) + " MB";
        case DownloadState::verifying:
            return tr ("Comprobando la descarga...");
        case DownloadState::installing:
            // The percentage truncates: progress 0.567 gives 56.7 and shows 56, and only 1.0 shows
            // 100.
            return tr ("Instalando los sonidos:") + " " + juce::String ((int) (progress * 100.0)) + " %";
        case DownloadState::installed:
            return tr ("Sonidos instalados.");
        case DownloadState::cancelled:
            return tr ("Descarga cancelada.");
        case DownloadState::failed:
        default:
            return failureText (error);
    }
}
} // namespace quenvar
