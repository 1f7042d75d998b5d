/*
 * Supplies the English pair of each Spanish interface text that tr translates, held in one map
 * that is built on first use and kept for the program's life. Three of the status texts splice in
 * the download host name from the build setting, so their keys match only sources compiled with
 * the same macro value.
 */
#include "TextTable.h"

#include "CatalogueHost.h"

namespace quenvar
{
// tr looks a text up by its exact bytes, so a Spanish source must appear here byte for byte as it
// is passed; a missing or misspelt key is no error, and the text simply stays in Spanish. The
// parameter names appear in both spellings because the host names carry no accents while the
// window's captions do, and each needs its own entry. The function-local static is built once, on
// the first call, with the thread-safe initialisation the language guarantees.
const std::map<std::string, std::string>& textPairs()
{
    // The Spanish keys are UTF-8 byte strings; accented and unaccented
    // spellings are distinct keys on purpose.
    static const std::map<std::string, std::string> pairs {
        { "Selecciona un SoundFont (.sf2)", "Choose a SoundFont (.sf2)" },
        { "Selecciona un banco de sonido (.sf2 o .sfz)", "Choose a sound bank (.sf2 or .sfz)" },
        { "Error al cargar el SoundFont.", "Could not load the SoundFont." },
        { "La carpeta no tiene ningun .sfz.", "The folder has no .sfz files." },
        { "No se pudo leer el archivo.", "The file could not be read." },
        { "El archivo no es un SoundFont valido (.sf2).", "The file is not a valid SoundFont (.sf2)." },
        { "SoundFont incompleto: faltan chunks obligatorios.", "Incomplete SoundFont: required chunks are missing." },
        { "SoundFont invalido: registros de cabecera corruptos.", "Invalid SoundFont: corrupt header records." },
        { "SoundFont invalido: indices de zona corruptos.", "Invalid SoundFont: corrupt zone indices." },
        { "El SoundFont no contiene presets.", "The SoundFont has no presets." },
        { "El banco SFZ no tiene ninguna region que se pueda tocar.", "The SFZ bank has no playable region." },
        { "Sin SoundFont cargado", "No SoundFont loaded" },
        { "Volumen", "Volume" },
        { "Ataque", "Attack" },
        { "Liberación", "Release" },
        { "Liberacion", "Release" },
        { "Reverberación", "Reverb" },
        { "Reverberacion", "Reverb" },
        { "Sala", "Room" },
        { "Transposición", "Transpose" },
        { "Transposicion", "Transpose" },
        { "Teclado del ordenador: A..L = notas, Z/X = octava", "Computer keyboard: A..L = notes, Z/X = octave" },
        { " instrumentos", " instruments" },
        { "Sin SoundFont: pulsa \"Cargar SoundFont...\"", "No SoundFont: press \"Load SoundFont...\"" },
        { "Cargar SoundFont...", "Load SoundFont..." },
        { "Descargar sonidos", "Download sounds" },
        { "Cancelar descarga", "Cancel download" },
        { "Volver a descargar sonidos", "Download sounds again" },
        { "Buscando los sonidos en " VELMORA_DOWNLOAD_HOST "...", "Looking for the sounds on " VELMORA_DOWNLOAD_HOST "..." },
        { "Descargando sonidos:", "Downloading sounds:" },
        { "Comprobando la descarga...", "Checking the download..." },
        { "Instalando los sonidos:", "Installing the sounds:" },
        { "Sonidos instalados.", "Sounds installed." },
        { "Descarga cancelada.", "Download cancelled." },
        { "No se puede conectar con " VELMORA_DOWNLOAD_HOST ". Comprueba la conexión a internet.", "Can't connect to " VELMORA_DOWNLOAD_HOST ". Check your internet connection." },
        { "No hay espacio en el disco: hacen falta unos 1,2 GB libres.", "Not enough disk space: about 1.2 GB free is needed." },
        { "La descarga se cortó. Vuelve a pulsar \"Descargar sonidos\".", "The download was interrupted. Press \"Download sounds\" again." },
        { "Lo descargado llegó dañado. Vuelve a pulsar \"Descargar sonidos\".", "The download arrived damaged. Press \"Download sounds\" again." },
        { "No se pudieron instalar los sonidos en la carpeta de Velmora.", "The sounds could not be installed in Velmora's folder." },
        { "La lista de sonidos de " VELMORA_DOWNLOAD_HOST " no se entiende. Prueba más tarde.", "The sound list on " VELMORA_DOWNLOAD_HOST " can't be read. Try again later." },
        { "Sin sonidos: pulsa \"Descargar sonidos\" (o carga un .sf2 o .sfz tuyo)", "No sounds: press \"Download sounds\" (or load your own .sf2 or .sfz)" },
        { "Instrumento:", "Instrument:" },
        { "Salida", "Output" },
        { "Idioma: automático", "Language: automatic" },
        { "El idioma del plugin. Se aplica al volver a abrir la ventana.", "The plugin language. It applies when the window is reopened." },
        { "No se encuentra el banco del proyecto:", "The project's bank cannot be found:" },
    };
    // Returned by reference: callers keep no copy, and the map is const, so every lookup shares
    // the same one.
    return pairs;
}
} // namespace quenvar
