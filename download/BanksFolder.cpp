/*
 * Derives the banks folder below local application data, or the empty file when that is unnamed.
 */
#include "BanksFolder.h"

#include "platform/UserFolders.h"

namespace quenvar
{
juce::File getBanksFolder()
{
    const auto localData = platform::localAppDataFolder();
    if (localData == juce::File())
        return {};
    return localData.getChildFile ("Velmora").getChildFile ("Bancos");
}
} // namespace quenvar
