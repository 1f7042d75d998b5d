#include "banks/sf2/Sf2FileBytes.h"

#include <gtest/gtest.h>

using namespace quenvar;

namespace
{
juce::MemoryBlock patternedBytes (size_t size)
{
    juce::MemoryBlock bytes (size);
    juce::Random random ((juce::int64) size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (char) random.nextInt (256);
    return bytes;
}
} // namespace

// Sizes around the edges of the read: nothing, an odd byte, and a block that
// spans several 2 MiB pages with a ragged end, where huge pages are advised.
TEST (Sf2FileBytes, ReadsEveryByteOfFilesOfAnySize)
{
    for (const size_t size : { (size_t) 0, (size_t) 1, (size_t) (5 << 20) + 3 })
    {
        SCOPED_TRACE (size);
        const auto file = juce::File::createTempFile (".sf2");
        const auto written = patternedBytes (size);
        {
            // replaceWithData would delete the file for no bytes.
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (out.write (written.getData(), written.getSize()));
        }

        juce::MemoryBlock read ("stale", 5);
        EXPECT_TRUE (readFileBytes (file, read));
        EXPECT_EQ (read, written);
        file.deleteFile();
    }
}

TEST (Sf2FileBytes, FailsWithNothingForWhatIsNotAReadableFile)
{
    const auto folder = juce::File::createTempFile ("");
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& target : { folder.getChildFile ("gone.sf2"), folder })
    {
        SCOPED_TRACE (target.getFullPathName());
        juce::MemoryBlock read ("stale", 5);
        EXPECT_FALSE (readFileBytes (target, read));
        EXPECT_EQ (read.getSize(), 0u);
    }
    folder.deleteRecursively();
}
