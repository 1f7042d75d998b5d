/*
 * Turns the tool's command-line words into CatalogueOptions and holds its usage text. One pass
 * over the words handles all options: --id and --version each take the word that follows, any
 * other word starting with "--" is refused, and every other word is collected as a positional.
 * Exactly three positionals are required. The two folders are resolved against the current working
 * directory, and the base address is trimmed and checked for a scheme and a host or path before
 * success is reported.
 */
#include "CatalogueOptions.h"

namespace quenvar::catalogue
{
namespace
{
bool fail (juce::String& error, const juce::String& message)
{
    error = message;
    return false;
}

// The address is written into the catalogue and fetched by every user's
// instrument, so it has to be complete: a scheme, "://" and a host or path.
bool isAbsoluteAddress (const juce::String& address)
{
    const auto scheme = address.upToFirstOccurrenceOf ("://", false, false);
    return address.contains ("://")
           && scheme.isNotEmpty()
           && scheme.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-")
           && address.fromFirstOccurrenceOf ("://", false, false).trimCharactersAtEnd ("/").isNotEmpty()
           && ! address.containsAnyOf (" \t\r\n\"");
}

bool takeValue (const juce::StringArray& args, int& i, juce::String& value, juce::String& error)
{
    // Moves `i` past the value it takes, so the caller's loop does not read the value as a
    // positional. A value is taken as it stands even when it starts with "--", so "--id --version"
    // sets the id to "--version". A blank value is refused, but a value that is not blank is
    // stored untrimmed.
    if (i + 1 >= args.size())
        return fail (error, args[i] + " needs a value");
    value = args[++i];
    if (value.trim().isEmpty())
        return fail (error, args[i - 1] + " needs a value that is not empty");
    return true;
}
} // namespace

bool parseCatalogueOptions (const juce::StringArray& args, CatalogueOptions& options, juce::String& error)
{
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // When an option is given twice, the later value replaces the earlier one.
        if (arg == "--id")
        {
            if (! takeValue (args, i, options.id, error))
                return false;
        }
        else if (arg == "--version")
        {
            if (! takeValue (args, i, options.version, error))
                return false;
        }
        else if (arg.startsWith ("--"))
        {
            return fail (error, "unknown option " + arg);
        }
        else
        {
            positional.add (arg);
        }
    }

    if (positional.size() != 3)
        return fail (error, "usage: velmora-catalogue BANK_FOLDER OUTPUT_FOLDER BASE_ADDRESS [--id ID] [--version VERSION]");

    const auto current = juce::File::getCurrentWorkingDirectory();
    options.bankFolder = current.getChildFile (positional[0]);
    options.outputFolder = current.getChildFile (positional[1]);
    options.baseAddress = positional[2].trim().trimCharactersAtEnd ("/");

    if (! isAbsoluteAddress (options.baseAddress))
        return fail (error, "the base address must be a full address such as https://example.org/bancos, not '" + positional[2] + "'");
    return true;
}

juce::String catalogueUsage()
{
    return "velmora-catalogue BANK_FOLDER OUTPUT_FOLDER BASE_ADDRESS [--id ID] [--version VERSION]\n"
           "\n"
           "Packs a sound bank for the instrument's \"Download sounds\" button.\n"
           "Writes into OUTPUT_FOLDER a ZIP archive holding BANK_FOLDER (by its name, at\n"
           "the top level) and bancos.json, the catalogue that names the archive at\n"
           "BASE_ADDRESS/<archive>. Serve OUTPUT_FOLDER at BASE_ADDRESS and point the\n"
           "instrument at BASE_ADDRESS/bancos.json with NORVANE_CATALOGO.\n"
           "\n"
           "  BANK_FOLDER    a folder holding .sfz files (with their samples) or .sf2 files;\n"
           "                 hidden files and folders are left out\n"
           "  OUTPUT_FOLDER  created if missing; must not lie inside BANK_FOLDER\n"
           "  BASE_ADDRESS   for instance https://sounds.example.org/bancos\n"
           "  --id ID        written into the catalogue and the installation marker\n"
           "                 (default: the folder name in lower case, '-' for other characters)\n"
           "  --version V    likewise (default: 1)\n"
           "\n"
           "The archive is named <id>-<version>.zip, so a new version gets a new address.\n"
           "Usage errors exit 2, other failures 1.";
}
} // namespace quenvar::catalogue
