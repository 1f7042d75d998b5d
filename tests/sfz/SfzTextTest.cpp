#include "banks/sfz/SfzText.h"

#include <gtest/gtest.h>

#include <string>

using namespace quenvar;

// A name an SFZ text gives for a sample or an include names the file
// juce::File::getChildFile gives for it (backslashes read as slashes, a
// leading "~" an ordinary character), whether or not the name is plain
// enough to be joined to the folder directly.
TEST (SfzText, ChildFileNamesTheFileJuceResolvesTo)
{
    const char* const folders[] = { "/banks/Strings", "/banks/Strings.", "/banks/a./b", "/", "/banks//x" };
    const char* const names[] = {
        "violin.wav",
        "Samples/Violin A4.wav",
        "Samples\\Violin\\a.wav",
        "../Shared/a.wav",
        "./a.wav",
        "a/./b.wav",
        "a/../b.wav",
        "a//b.wav",
        "a/",
        "a.",
        "a/..",
        ".hidden.wav",
        "~user/a.wav",
        "/abs/a.wav",
        "\\abs\\a.wav",
        "caf\xc3\xa9.wav",
        "",
    };
    for (const auto* folderPath : folders)
        for (const auto* name : names)
        {
            SCOPED_TRACE (std::string (folderPath) + " + " + name);
            const juce::File folder (folderPath);
            auto path = juce::String::fromUTF8 (name).replaceCharacter ('\\', '/');
            if (path.startsWithChar ('~'))
                path = "./" + path;
            EXPECT_EQ (sfz::childFile (folder, name).getFullPathName(), folder.getChildFile (path).getFullPathName());
        }
}
