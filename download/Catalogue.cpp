#include "Catalogue.h"

#include "PlainFolderName.h"

#include <limits>

namespace quenvar
{
namespace
{
// JUCE's JSON parser descends once per nested array or object, so a text of
// nothing but opening brackets would exhaust the thread's stack. A catalogue
// needs three levels; anything near this limit is not one.
constexpr int maximumNesting = 64;

bool nestsTooDeeply (const juce::String& text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maximumNesting)
                return true;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    return false;
}

juce::var firstBankEntry (const juce::String& text)
{
    if (nestsTooDeeply (text))
        return {};

    const auto banks = juce::JSON::parse (text).getProperty ("bancos", {});

    if (! banks.isArray() || banks.size() == 0)
        return {};

    return banks[0];
}

// JUCE converts an out-of-range double to an integer without a check, which
// is undefined; such a size cannot be real, so it reads as no size at all.
juce::int64 readByteCount (const juce::var& value)
{
    if (value.isDouble())
    {
        const double asDouble = value;
        const double limit = (double) std::numeric_limits<juce::int64>::max();

        if (! (asDouble > -limit && asDouble < limit))
            return 0;
    }

    return (juce::int64) value;
}

void readEntry (const juce::var& entry, CatalogueEntry& bank)
{
    bank.url = entry.getProperty ("url", {}).toString();
    bank.folderName = juce::File::createLegalFileName (entry.getProperty ("carpeta", {}).toString());
    bank.sha256 = entry.getProperty ("sha256", {}).toString().toLowerCase();
    bank.bytes = readByteCount (entry.getProperty ("bytes", 0));
    bank.entry = entry;
}

bool isUsable (const CatalogueEntry& bank)
{
    return bank.url.isNotEmpty()
           && bank.folderName.isNotEmpty()
           && isPlainFolderName (bank.folderName)
           && bank.sha256.length() == 64
           && bank.bytes > 0;
}
} // namespace

bool readCatalogue (const juce::String& text, CatalogueEntry& bank)
{
    // A missing first entry, or one that is not an object, reads every key
    // as missing and so fails the usability test.
    readEntry (firstBankEntry (text), bank);
    return isUsable (bank);
}
} // namespace quenvar
