#include "CatalogueAddress.h"

#include "language/CatalogueHost.h"
#include "platform/Environment.h"

namespace quenvar
{
juce::String catalogueAddress()
{
    const auto fromEnvironment = platform::environmentVariable ("NORVANE_CATALOGO");

    // Set but empty counts as unset, so an accidental "NORVANE_CATALOGO="
    // in a launcher cannot leave the instrument without a catalogue.
    if (fromEnvironment.isNotEmpty())
        return fromEnvironment;

    return VELMORA_CATALOGUE_URL;
}
} // namespace quenvar
