#include "OpcodeReport.h"

#include "banks/sfz/SfzReader.h"

namespace quenvar::render
{
namespace
{
// The .sfz file an instrument was read from: its name is the file's path
// relative to the bank folder, without the extension.
juce::File instrumentFile (const juce::File& bankPath, const juce::String& name)
{
    const auto folder = bankPath.isDirectory() ? bankPath : bankPath.getParentDirectory();
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*.sfz"))
        if (file.getRelativePathFrom (folder).replaceCharacter ('\\', '/').upToLastOccurrenceOf (".", false, false) == name)
            return file;
    return {};
}
} // namespace

void reportSfzOpcodes (const SF2File& bank, const juce::File& bankPath, size_t instrument, std::ostream& out)
{
    if (bank.sfz == nullptr || instrument >= bank.presets.size())
        return;

    const auto file = instrumentFile (bankPath, bank.presets[instrument].name);
    if (file == juce::File())
        return;

    SfzOpcodeUsage usage;
    parseSfzFile (file, usage);
    const int total = usage.honoured + usage.ignoredTotal();
    out << "\thonoured\t" << usage.honoured << " of " << total << " opcode uses\n";
    for (const auto& [name, uses] : usage.ignored)
        out << "\tignored\t" << name << '\t' << uses << '\n';
}
} // namespace quenvar::render
