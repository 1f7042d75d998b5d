/*
 * Derives a bank's four paths from the banks folder and its folder name; for "Piano":
 * "Piano.zip.part", ".Piano.nuevo", ".Piano.viejo" and "Piano".
 */
#include "BankPaths.h"

namespace quenvar
{
BankPaths bankPathsFor (const juce::File& banksFolder, const juce::String& folderName)
{
    BankPaths paths;
    paths.partFile = banksFolder.getChildFile (folderName + ".zip.part");
    paths.stagingFolder = banksFolder.getChildFile ("." + folderName + ".nuevo");
    paths.previousFolder = banksFolder.getChildFile ("." + folderName + ".viejo");
    paths.bankFolder = banksFolder.getChildFile (folderName);
    return paths;
}
} // namespace quenvar
