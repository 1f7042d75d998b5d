#include "banks/sfz/SfzPreprocessor.h"
#include "banks/sfz/SfzReader.h"
#include "support/SfzFixture.h"

#include <gtest/gtest.h>

using namespace quenvar;
using quenvar::test::SfzFixture;

namespace
{
std::vector<int> loKeys (const std::vector<SfzRegionDef>& regions)
{
    std::vector<int> keys;
    for (const auto& r : regions)
        keys.push_back (r.region.loKey);
    return keys;
}

struct TextCase
{
    const char* name;
    const char* text;
    std::vector<int> loKeys; // of the regions parsed, in order
};

const TextCase commentAndMacroCases[] = {
    { "line comment after a value", "<region> sample=a.wav // lokey=10\n<region> sample=b.wav lokey=20", { 0, 20 } },
    { "line comment ends the line only", "<region> sample=a.wav lokey=5//x\nhikey=9", { 5 } },
    { "block comment across lines", "<region> sample=a.wav lokey=1 /* lokey=2\n<region> sample=b.wav */ hikey=100", { 1 } },
    { "two block comments", "/*a*/<region> sample=a.wav lokey=3 /* x */ hikey=4 /* y\n */", { 3 } },
    { "unclosed block comment drops the rest", "<region> sample=a.wav lokey=7\n/* <region> sample=b.wav lokey=8\n<region> sample=c.wav", { 7 } },
    { "comment joined from both sides of a cut one", "<region> sample=a.wav lokey=7 //* x */* unclosed\n<region> sample=b.wav", { 7 } },
    { "slash star slash does not close", "<region> sample=a.wav lokey=7 /*/ lokey=9 */", { 7 } },
    { "macro replaces text", "#define $KEY 60\n<region> sample=a.wav lokey=$KEY", { 60 } },
    { "longer macro first", "#define $V 60\n#define $VEL 90\n<region> sample=a.wav lokey=$VEL\n<region> sample=b.wav lokey=$V", { 90, 60 } },
    { "longer macro first whatever the order", "#define $VEL 90\n#define $V 60\n<region> sample=a.wav lokey=$VEL", { 90 } },
    { "macro names ignore case", "#define $Key 61\n<region> sample=a.wav lokey=$KEY", { 61 } },
    { "redefining replaces the value", "#define $K 10\n#define $k 20\n<region> sample=a.wav lokey=$K", { 20 } },
    { "macro visible only after its definition", "<region> sample=a.wav lokey=$K\n#define $K 30\n<region> sample=b.wav lokey=$K", { 0, 30 } },
    { "macro holding a whole region", "#define $R <region> sample=a.wav lokey=44\n$R\n$R", { 44, 44 } },
    { "macro with tab and empty value", "#define\t$X\t12\n#define $EMPTY\n<region> sample=a.wav lokey=$X$EMPTY", { 12 } },
    { "define is case-sensitive", "#DEFINE $K 10\n<region> sample=a.wav lokey=$K", { 0 } },
    { "indented directive", "   #define $K 15\n<region> sample=a.wav lokey=$K", { 15 } },
    { "windows line ends", "#define $K 33\r\n<region>\r\nsample=a.wav\r\nlokey=$K\r\n", { 33 } },
    { "old mac line ends", "<region>\rsample=a.wav\rlokey=34\r", { 34 } },
};
} // namespace

TEST (SfzPreprocessor, CommentsMacrosAndLineEnds)
{
    SfzFixture sfz;
    for (const auto& c : commentAndMacroCases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (loKeys (sfz.parse (c.text)), c.loKeys);
    }
}

TEST (SfzPreprocessor, IncludesAreRelativeToTheIncludingFile)
{
    SfzFixture sfz;
    sfz.write ("inc/a.sfzh", "<region> sample=a.wav lokey=1\n#include \"deeper\\b.sfzh\"");
    sfz.write ("inc/deeper/b.sfzh", "<region> sample=b.wav lokey=2");
    sfz.write ("c.sfzh", "#define $K 3");

    const auto regions = sfz.parse ("#include \"inc/a.sfzh\"\n#include \"c.sfzh\"\n<region> sample=c.wav lokey=$K");
    EXPECT_EQ (loKeys (regions), (std::vector<int> { 1, 2, 3 }));

    // Sample paths from included files are still relative to the main file.
    ASSERT_EQ (regions.size(), 3u);
    EXPECT_EQ (regions[1].samplePath, sfz.folder().getChildFile ("b.wav").getFullPathName());
}

TEST (SfzPreprocessor, IncludeNameBetweenFirstAndLastQuote)
{
    struct IncludeCase
    {
        const char* line;
        bool found;
    };
    const IncludeCase includeCases[] = {
        { "#include \"part.sfzh\"", true },
        { "#include \"part.sfzh\" // comment", true },
        { "#include \"part.sfzh", true },
        { "#include \"part.sfzh\" \"", false },
        { "#include part.sfzh", false },
        { "#include \"missing.sfzh\"", false },
        { "#include \"\"", false },
        { "#include \"~part.sfzh\"", true },
    };

    SfzFixture sfz;
    sfz.write ("part.sfzh", "<region> sample=a.wav lokey=9");
    sfz.write ("./~part.sfzh", "<region> sample=a.wav lokey=9");
    for (const auto& c : includeCases)
    {
        SCOPED_TRACE (c.line);
        EXPECT_EQ (sfz.parse (juce::String (c.line) + "\n<region> sample=b.wav lokey=1").size(), c.found ? 2u : 1u);
    }
}

TEST (SfzPreprocessor, IncludeLineEndsTheIncludedText)
{
    // An included file without a final line break does not run into the next
    // line of the including file.
    SfzFixture sfz;
    sfz.write ("part.sfzh", "<region> sample=a.wav lokey=9");
    const auto regions = sfz.parse ("#include \"part.sfzh\"\nhikey=100");
    ASSERT_EQ (regions.size(), 1u);
    EXPECT_EQ (regions[0].region.hiKey, 100); // still the open region, but a separate opcode
    EXPECT_EQ (regions[0].samplePath, sfz.folder().getChildFile ("a.wav").getFullPathName());
}

TEST (SfzPreprocessor, IncludesNestEightLevelsBelowTheMainFile)
{
    for (const int levels : { 8, 9 })
    {
        SCOPED_TRACE (levels);
        SfzFixture sfz;
        for (int level = 1; level < levels; ++level)
            sfz.write ("level" + juce::String (level) + ".sfzh", "#include \"level" + juce::String (level + 1) + ".sfzh\"");
        sfz.write ("level" + juce::String (levels) + ".sfzh", "<region> sample=deep.wav");

        EXPECT_EQ (sfz.parse ("#include \"level1.sfzh\"").size(), levels == 8 ? 1u : 0u);
    }
}

TEST (SfzPreprocessor, IncludeCyclesEnd)
{
    SfzFixture sfz;
    sfz.write ("a.sfzh", "<region> sample=a.wav\n#include \"b.sfzh\"");
    sfz.write ("b.sfzh", "#include \"a.sfzh\"");

    // main -> a (1) -> b (2) -> a (3) ... the last a read is at depth 7.
    EXPECT_EQ (sfz.parse ("#include \"a.sfzh\"").size(), 4u);
    // A file including itself stops at the depth limit as well.
    EXPECT_EQ (sfz.parse ("<region> sample=a.wav\n#include \"main.sfz\"").size(), 9u);
}

TEST (SfzPreprocessor, ExponentialGrowthStopsAtTheWorkLimit)
{
    SfzFixture sfz;
    // Each file includes the next one ten times: 10^8 copies of the leaf.
    for (int level = 1; level <= 8; ++level)
    {
        juce::String text;
        for (int i = 0; i < 10; ++i)
            text << "#include \"f" << (level + 1) << ".sfzh\"\n";
        sfz.write ("f" + juce::String (level) + ".sfzh", text);
    }
    sfz.write ("f9.sfzh", "<region> sample=a.wav");

    SfzDiskFiles disk;
    SfzPreprocessor preprocessor (disk);
    const auto text = preprocessor.preprocess (sfz.write ("main.sfz", "#include \"f1.sfzh\""));
    EXPECT_TRUE (preprocessor.wasCutShort());
    EXPECT_LE (text.size(), SfzPreprocessor::maximumWork);

    // Macros that double a line at every step stop the same way; longer
    // names go first, so each name expands into the one before it.
    juce::String macros;
    for (char name = 'b'; name <= 'z'; ++name)
        macros << "#define $" << name << " $" << (char) (name - 1) << "$" << (char) (name - 1) << "\n";
    SfzPreprocessor expander (disk);
    const auto expanded = expander.preprocess (sfz.write ("macros.sfz", macros + "<region> sample=$z"));
    EXPECT_TRUE (expander.wasCutShort());
    EXPECT_LE (expanded.size(), SfzPreprocessor::maximumWork);
}

TEST (SfzPreprocessor, MissingFileAndDevicesGiveNothing)
{
    SfzFixture sfz;
    EXPECT_TRUE (parseSfzFile (sfz.folder().getChildFile ("missing.sfz")).empty());
    EXPECT_TRUE (parseSfzFile (sfz.folder()).empty());
    // A device never ends; it must not be read.
    EXPECT_EQ (sfz.parse ("#include \"/dev/zero\"\n<region> sample=a.wav").size(), 1u);
}

TEST (SfzPreprocessor, ReadsTextEncodings)
{
    SfzFixture sfz;
    // UTF-8 with a byte-order mark, and Latin-1 bytes that are not UTF-8.
    const char utf8[] = "\xef\xbb\xbf<region> sample=Viol\xc3\xadn.wav";
    const auto bom = sfz.folder().getChildFile ("bom.sfz");
    bom.replaceWithData (utf8, sizeof (utf8) - 1);
    auto regions = parseSfzFile (bom);
    ASSERT_EQ (regions.size(), 1u);
    EXPECT_EQ (regions[0].samplePath, sfz.folder().getChildFile (juce::CharPointer_UTF8 ("Viol\xc3\xadn.wav")).getFullPathName());

    const char latin1[] = "<region> sample=Viol\xedn.wav lokey=5";
    const auto legacy = sfz.folder().getChildFile ("legacy.sfz");
    legacy.replaceWithData (latin1, sizeof (latin1) - 1);
    regions = parseSfzFile (legacy);
    ASSERT_EQ (regions.size(), 1u);
    EXPECT_EQ (regions[0].region.loKey, 5);
    EXPECT_EQ (regions[0].samplePath, sfz.folder().getChildFile (juce::CharPointer_UTF8 ("Viol\xc3\xadn.wav")).getFullPathName());
}

// Texts that are not plain ASCII read exactly as JUCE reads them: byte
// order marks, UTF-8 when it is valid (JUCE's idea of valid), Windows-1252
// otherwise, each up to the first NUL.
TEST (SfzPreprocessor, NonAsciiTextsReadAsJuceReadsThem)
{
    const std::string texts[] = {
        std::string ("a=Viol\xc3\xadn"), // UTF-8
        std::string ("a=Viol\xedn"), // Latin-1, not UTF-8
        std::string ("\xef\xbb\xbf"
                     "a=\xc3\xad"), // UTF-8 with a byte order mark
        std::string ("\xef\xbb\xbf"
                     "a=\xed"), // a mark, then not UTF-8
        std::string ("a=\x80\x85\x8e\x9f\xa0\xff"), // the Windows-1252 letters and signs
        std::string ("a=\xc1\x81 b=\xe0\x80\x81"), // overlong forms
        std::string ("a=\xed\xa0\x80"), // a UTF-16 surrogate
        std::string ("a=\xf0\x9f\x8e\xbb \xf4\x90\x80\x80"), // four bytes, in and past Unicode's range
        std::string ("a=\xf8\x88\x80\x80\x80 b=\xfc\x84\x80\x80\x80\x80"), // five and six bytes
        std::string ("a=\xe2\x82"), // a sequence cut off at the end
        std::string ("a=\xc3\xad\0\xff tail", 10), // valid up to a NUL, not after it
        std::string ("a=\xed\0\xc3\xad", 7), // not valid up to a NUL
        std::string ("\0\xc3\xad", 3), // nothing before the NUL
        std::string ("\xff\xfe"
                     "a\0=\0",
                     6), // UTF-16, little-endian
        std::string ("\xfe\xff\0a\0=", 6), // UTF-16, big-endian
        std::string ("\xe9"), // one byte
        std::string ("\xc3\xad"), // two bytes
    };

    const juce::File file ("/nonexistent-velmora/main.sfz");
    for (const auto& text : texts)
    {
        SCOPED_TRACE (juce::String::toHexString (text.data(), (int) text.size()).toStdString());
        SfzMemoryFiles files;
        files.add (file, text);
        const auto juceText = juce::String::createStringFromData (text.data(), (int) text.size()).toStdString();
        SfzPreprocessor preprocessor (files);
        EXPECT_EQ (preprocessor.preprocess (file), juceText.empty() ? std::string() : juceText + "\n");
    }
}

TEST (SfzPreprocessor, ReadsFromMemoryWithoutTouchingTheDisk)
{
    // A folder that does not exist: every text comes from the source.
    const juce::File root ("/nonexistent-velmora/bank");
    SfzMemoryFiles files;
    files.add (root.getChildFile ("inc/a.sfzh"), "#define $K 7\n<region> sample=a.wav lokey=1\n#include \"../b.sfzh\"");
    files.add (root.getChildFile ("b.sfzh"), "<region> sample=b.wav lokey=$K");
    files.add (root.getChildFile ("main.sfz"), "#include \"inc\\a.sfzh\"\n#include \"missing.sfzh\"\n<region> sample=c.wav lokey=$K");

    const auto regions = parseSfzFile (root.getChildFile ("main.sfz"), files);
    EXPECT_EQ (loKeys (regions), (std::vector<int> { 1, 7, 7 }));
    ASSERT_EQ (regions.size(), 3u);
    EXPECT_EQ (regions[1].samplePath, root.getChildFile ("b.wav").getFullPathName());
    EXPECT_TRUE (parseSfzFile (root.getChildFile ("other.sfz"), files).empty());
}

TEST (SfzPreprocessor, WorkLimitCanBeLowered)
{
    const juce::File root ("/nonexistent-velmora");
    const std::string text = "<region> sample=a.wav\n#include \"main.sfz\"";
    SfzMemoryFiles files;
    files.add (root.getChildFile ("main.sfz"), text);

    // Each inclusion costs the file's size plus one.
    EXPECT_EQ (parseSfzFile (root.getChildFile ("main.sfz"), files).size(), 9u);
    EXPECT_EQ (parseSfzFile (root.getChildFile ("main.sfz"), files, (text.size() + 1) * 3).size(), 3u);
}
