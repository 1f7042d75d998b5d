/*
 * Turns each bank-loading error code into a message for the user, passed through tr for the
 * current language.
 */
#include "BankErrorText.h"

#include "language/Language.h"

namespace quenvar
{
juce::String bankErrorText (BankError error)
{
    switch (error)
    {
        case BankError::none:
            return {};
        case BankError::cannotRead:
            // The literals are Spanish source text; the translation table keys them by their exact
            // bytes, so any edit to one here needs the same edit in that table.
            return tr ("No se pudo leer el archivo.");
        case BankError::notSoundFont:
            return tr ("El archivo no es un SoundFont valido (.sf2).");
        case BankError::missingChunks:
            return tr ("SoundFont incompleto: faltan chunks obligatorios.");
        case BankError::corruptHeaders:
            return tr ("SoundFont invalido: registros de cabecera corruptos.");
        case BankError::corruptZones:
            return tr ("SoundFont invalido: indices de zona corruptos.");
        case BankError::noPresets:
            return tr ("El SoundFont no contiene presets.");
        case BankError::folderWithoutSfz:
            return tr ("La carpeta no tiene ningun .sfz.");
        case BankError::noPlayableRegion:
            return tr ("El banco SFZ no tiene ninguna region que se pueda tocar.");
        // Reached by a code not listed above, which gets the general load failure.
        default:
            return tr ("Error al cargar el SoundFont.");
    }
}
} // namespace quenvar
