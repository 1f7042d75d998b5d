#include "RenderToolRig.h"

#include "support/MidiFileWriter.h"

#include <gtest/gtest.h>

#include <map>

using namespace quenvar::test;

namespace
{
// Every file and folder below `root`, by relative path, with each file's
// contents: two equal snapshots mean nothing was added, removed, renamed or
// written there.
std::map<juce::String, juce::String> snapshot (const juce::File& root)
{
    std::map<juce::String, juce::String> entries;
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        entries[file.getRelativePathFrom (root)] = file.isDirectory() ? juce::String ("<folder>") : file.loadFileAsString();
    }
    return entries;
}

bool write (const juce::File& file, const juce::String& text)
{
    return file.create().wasOk() && file.replaceWithText (text);
}
} // namespace

// Rendering offline plays the bank it is given and nothing else: a banks
// folder that an interrupted download left behind (a part file, a swap cut
// short with the new bank unmarked and the old one set aside, a staging
// folder) is for the plug-in to settle at its next start, and the user's
// settings (the language among them) are neither created nor changed.
TEST_F (RenderTool, LeavesTheUsersBanksFolderAndSettingsAsTheyAre)
{
    const auto banks = home.dataFolder().getChildFile ("Velmora/Bancos");
    ASSERT_TRUE (write (banks.getChildFile ("Norvane Orquesta.zip.part"), "half a download"));
    ASSERT_TRUE (write (banks.getChildFile ("Norvane Orquesta/Strings/Violins.sfz"), "<region> sample=new.wav\n"));
    ASSERT_TRUE (write (banks.getChildFile (".Norvane Orquesta.viejo/.instalado"), "{}"));
    ASSERT_TRUE (write (banks.getChildFile (".Norvane Orquesta.viejo/Strings/Violins.sfz"), "<region> sample=old.wav\n"));
    ASSERT_TRUE (write (banks.getChildFile (".Otra.nuevo/Otra.sfz"), "<region> sample=x.wav\n"));
    ASSERT_TRUE (write (home.configFolder().getChildFile ("Velmora Orchestra.settings"), "<settings/>"));
    const auto banksBefore = snapshot (banks);
    const auto configBefore = snapshot (home.configFolder());
    ASSERT_EQ (banksBefore.size(), 10u);

    const auto bank = writeSineBank (work);
    MidiFileWriter midi (480);
    const int track = midi.addTrack();
    midi.note (track, 0, 240, 1, 69);
    ASSERT_TRUE (midi.writeTo (work.getChildFile ("in.mid"), 0));

    const auto result = runRender ({ bank.getFullPathName(), "in.mid", "out.wav", "--tail", "0.1" }, work);
    ASSERT_EQ (result.exitCode, 0) << result.errors;
    ASSERT_TRUE (work.getChildFile ("out.wav").existsAsFile());

    EXPECT_EQ (snapshot (banks), banksBefore);
    EXPECT_EQ (snapshot (home.configFolder()), configBefore);
}
