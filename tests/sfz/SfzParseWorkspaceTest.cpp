#include "banks/sfz/SfzReader.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace quenvar;

namespace
{
// What a parse gave, in a form two parses can be compared by: the fields
// a stale piece of an earlier parse would show in.
std::string describe (const std::vector<SfzRegionDef>& regions)
{
    std::ostringstream out;
    for (const auto& definition : regions)
    {
        const auto& region = definition.region;
        const auto& extras = region.sfz();
        out << definition.samplePath << " keys " << int (region.loKey) << '-' << int (region.hiKey) << " tune " << region.fineTune
            << " cutoff " << extras.cutoff << " seq " << extras.seqPosition << " curve";
        for (const auto& [velocity, gain] : extras.ampVelcurve)
            out << ' ' << int (velocity) << '=' << gain;
        out << " controllers " << int (region.controllers().numControllerAmounts) << " curves " << (extras.curves != nullptr) << '\n';
    }
    return out.str();
}

// One parse's files: the main file and, when given, "a.sfzh" beside it.
struct Parse
{
    const char* mainPath;
    const char* mainText;
    const char* includedText;
};

struct ReuseCase
{
    const char* name;
    Parse first, second;
};

// Texts of the same length put their values where the first text's were,
// which is where a remembered view of the first text would still match.
const ReuseCase reuseCases[] = {
    { "group value at the same place", { "/w/main.sfz", "<group> cutoff=500\n<region> sample=a.wav", nullptr }, { "/w/main.sfz", "<group> cutoff=900\n<region> sample=a.wav", nullptr } },
    { "velocity curve point at the same place", { "/w/main.sfz", "<region> sample=a.wav amp_velcurve_64=0.2", nullptr }, { "/w/main.sfz", "<region> sample=a.wav amp_velcurve_64=0.7", nullptr } },
    { "macros are forgotten", { "/w/main.sfz", "#define $K 10\n<region> sample=a.wav lokey=$K", nullptr }, { "/w/main.sfz", "<region> sample=a.wav lokey=$K", nullptr } },
    { "fewer regions than before", { "/w/main.sfz", "<region> sample=a.wav\n<region> sample=b.wav\n<region> sample=c.wav", nullptr }, { "/w/main.sfz", "<region> sample=d.wav", nullptr } },
    { "header levels are cleared", { "/w/main.sfz", "<global> tune=7 <group> seq_position=2 <region> sample=a.wav", nullptr }, { "/w/main.sfz", "<region> sample=a.wav", nullptr } },
    { "included file read again", { "/w/main.sfz", "#include \"a.sfzh\"", "<region> sample=a.wav lokey=1" }, { "/w/main.sfz", "#include \"a.sfzh\"", "<region> sample=b.wav lokey=2" } },
    { "included file gone", { "/w/main.sfz", "#include \"a.sfzh\"", "<region> sample=a.wav lokey=1" }, { "/w/main.sfz", "#include \"a.sfzh\"", nullptr } },
    { "sample paths follow the main file's folder", { "/w/one/main.sfz", "<region> sample=a.wav", nullptr }, { "/w/two/main.sfz", "<region> sample=a.wav", nullptr } },
    { "same sample name in another folder", { "/w/one/main.sfz", "#include \"a.sfzh\"", "<region> sample=x.wav" }, { "/w/two/main.sfz", "#include \"a.sfzh\"", "<region> sample=x.wav" } },
    { "curves are forgotten", { "/w/main.sfz", "<region> sample=a.wav amplitude_oncc1=50 amplitude_curvecc1=3\n<curve> curve_index=3 v64=1", nullptr }, { "/w/main.sfz", "<region> sample=a.wav amplitude_oncc1=50 amplitude_curvecc1=3", nullptr } },
};

SfzMemoryFiles filesOf (const Parse& parse)
{
    SfzMemoryFiles files;
    const juce::File main (parse.mainPath);
    files.add (main, parse.mainText);
    if (parse.includedText != nullptr)
        files.add (main.getSiblingFile ("a.sfzh"), parse.includedText);
    return files;
}
} // namespace

// A workspace reused for the next parse gives that parse's regions exactly
// as a fresh parse does: nothing of the texts, macros, levels, paths or
// extras of the parse before shows through.
TEST (SfzParseWorkspace, ReusedWorkspaceParsesAsAFreshOne)
{
    for (const auto& test : reuseCases)
    {
        SCOPED_TRACE (test.name);
        auto firstFiles = filesOf (test.first);
        auto secondFiles = filesOf (test.second);
        const auto expectedFirst = describe (parseSfzFile (juce::File (test.first.mainPath), firstFiles));
        const auto expectedSecond = describe (parseSfzFile (juce::File (test.second.mainPath), secondFiles));
        ASSERT_NE (expectedFirst, expectedSecond);

        SfzParseWorkspace workspace;
        EXPECT_EQ (describe (parseSfzFile (juce::File (test.first.mainPath), firstFiles, SfzPreprocessor::maximumWork, workspace)), expectedFirst);
        EXPECT_EQ (describe (parseSfzFile (juce::File (test.second.mainPath), secondFiles, SfzPreprocessor::maximumWork, workspace)), expectedSecond);
        EXPECT_EQ (describe (workspace.regions()), expectedSecond);
        workspace.clearRegions();
        EXPECT_TRUE (workspace.regions().empty());
        EXPECT_EQ (describe (parseSfzFile (juce::File (test.first.mainPath), firstFiles, SfzPreprocessor::maximumWork, workspace)), expectedFirst);
    }
}

// The work limit is the given parse's own: a parse cut short leaves none
// of its shortage to the next.
TEST (SfzParseWorkspace, WorkLimitStartsAfreshEachParse)
{
    const juce::File main ("/w/main.sfz");
    const std::string text = "<region> sample=a.wav\n#include \"main.sfz\"";
    SfzMemoryFiles files;
    files.add (main, text);

    SfzParseWorkspace workspace;
    EXPECT_EQ (parseSfzFile (main, files, (text.size() + 1) * 3, workspace).size(), 3u);
    EXPECT_EQ (parseSfzFile (main, files, SfzPreprocessor::maximumWork, workspace).size(), 9u);
    EXPECT_EQ (parseSfzFile (main, files, (text.size() + 1) * 2, workspace).size(), 2u);
}
