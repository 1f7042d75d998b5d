#pragma once

#include "SfzFileSource.h"

#include <juce_core/juce_core.h>

#include <map>
#include <string>
#include <vector>

namespace quenvar
{
// First stage of the SFZ reader: turns a .sfz file and the files it includes
// into one plain text with comments removed, "#define" lines taken out and
// macros replaced. One preprocessor serves one parse: its macro map is shared
// by the main file and every file it includes, so a macro defined in an
// included file is visible after the "#include" line. Files are read
// through the given source, which must outlive the preprocessor.
class SfzPreprocessor
{
public:
    // workLimit is maximumWork for banks; the fuzz target gives a smaller
    // one, so that inputs which merely run into the limit stay quick while
    // the limit's handling is still exercised.
    explicit SfzPreprocessor (SfzFileSource& source, size_t workLimit = maximumWork) :
        files (source), workLeft (workLimit)
    {
    }

    // Includes nest at most this many levels below the main file.
    static constexpr int maximumIncludeDepth = 8;

    // Work allowed for one parse, in bytes of text handled: every inclusion
    // of a file counts its size again and macro expansion counts what it
    // adds. Real instruments stay far below it; include fan-out and nested
    // macros that grow a line exponentially stop here, and the text gathered
    // so far is what the reader sees.
    static constexpr size_t maximumWork = size_t (4) << 20;

    // The preprocessed text (UTF-8), one "\n" after every line. depth is 0
    // for the main file; deeper than maximumIncludeDepth gives nothing.
    std::string preprocess (const juce::File& file, int depth = 0);

    // True once the work limit cut the text short.
    bool wasCutShort() const { return exhausted; }

private:
    struct CaseInsensitiveLess
    {
        bool operator() (const std::string& a, const std::string& b) const;
    };

    void append (const juce::File& file, int depth, std::string& output);
    // A file's comment-free lines, and the work one inclusion of it costs.
    struct FileText
    {
        std::vector<std::string> lines;
        size_t cost = 0;
    };

    const FileText& readFile (const juce::File& file);
    void handleLine (std::string line, const juce::File& file, int depth, std::string& output);
    void define (const std::string& definition);
    void include (const std::string& directive, const juce::File& file, int depth, std::string& output);
    bool expandMacros (std::string& line);
    bool spend (size_t bytes);

    // Names compare without regard to case, and the map keeps them sorted in
    // ascending case-insensitive order, which the expansion relies on.
    SfzFileSource& files;
    std::map<std::string, std::string, CaseInsensitiveLess> defines;
    // A file included many times is read once per parse.
    std::map<juce::String, FileText> fileTexts;
    size_t workLeft;
    bool exhausted = false;
};

// Removes every block comment ("/*" up to the next "*/"; without a closing
// mark, to the end of the text), as if the first one were cut again and
// again until none is left.
std::string removeBlockComments (const std::string& text);
} // namespace quenvar
