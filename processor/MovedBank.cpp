#include "MovedBank.h"

#include "banks/DefaultBank.h"
#include "download/BanksFolder.h"

#include <vector>

namespace quenvar
{
namespace
{
// The same order as the default-bank search, with the installed banks first,
// so a moved project finds what a fresh start would have offered.
std::vector<juce::File> placesToLook()
{
    std::vector<juce::File> places { getBanksFolder() };
    const auto candidates = defaultBankCandidateFolders();
    places.insert (places.end(), candidates.begin(), candidates.end());

    for (const auto* below : { "Velmora", "Quenvar" })
        for (const auto& candidate : candidates)
            places.push_back (candidate.getChildFile (below));
    return places;
}
} // namespace

juce::String savedBankName (const juce::String& savedPath)
{
    const auto trimmed = savedPath.trimCharactersAtEnd ("/\\");
    const auto lastSeparator = juce::jmax (trimmed.lastIndexOfChar ('/'), trimmed.lastIndexOfChar ('\\'));
    return trimmed.substring (lastSeparator + 1);
}

juce::File findMovedBank (const juce::String& savedPath)
{
    const auto name = savedBankName (savedPath);
    if (name.isEmpty() || name == "." || name == "..")
        return {};

    for (const auto& place : placesToLook())
        if (place != juce::File())
            if (const auto candidate = place.getChildFile (name); candidate.exists())
                return candidate;
    return {};
}
} // namespace quenvar
