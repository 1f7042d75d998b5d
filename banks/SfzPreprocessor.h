#pragma once

#include "SfzFileSource.h"

#include <juce_core/juce_core.h>

#include <map>
#include <string>
#include <string_view>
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
        using is_transparent = void;
        bool operator() (std::string_view a, std::string_view b) const;
    };

    struct FileText;

    // One line of a file's comment-free text, "//" comments cut off: where
    // it lies in the text and what it does. The file an include line names
    // is looked up the first time the line is met and kept, so a file
    // included many times costs a path lookup per line, not per inclusion.
    struct Line
    {
        enum class Kind : uint8_t
        {
            text,
            define,
            include
        };

        size_t start = 0, length = 0;
        Kind kind = Kind::text;
        bool resolved = false;
        FileText* included = nullptr;
    };

    // A file's comment-free text split into lines, and the work one
    // inclusion of it costs.
    struct FileText
    {
        juce::File file;
        // Where the names its include lines give are looked for.
        juce::File folder;
        std::string text;
        std::vector<Line> lines;
        size_t cost = 0;
        // The files its include lines name, by the name they give.
        std::map<std::string, FileText*, std::less<>> includes;

        std::string_view lineText (const Line& line) const { return std::string_view (text).substr (line.start, line.length); }
    };

    struct Macro
    {
        std::string lowercaseName;
        std::string value;
    };

    void append (FileText& text, int depth, std::string& output);
    FileText& readFile (const juce::File& file);
    static void splitLines (FileText& file);
    FileText& includedFile (FileText& text, std::string_view name);
    void handleLine (FileText& text, Line& line, int depth, std::string& output);
    void define (std::string_view definition);
    void include (FileText& text, Line& line, int depth, std::string& output);
    bool appendExpanded (std::string_view line, std::string& output);
    bool spend (size_t bytes);

    // Names compare without regard to case, and the map keeps them sorted in
    // ascending case-insensitive order, which the expansion relies on.
    SfzFileSource& files;
    std::map<std::string, Macro, CaseInsensitiveLess> defines;
    // A file included many times is read once per parse.
    std::map<juce::String, FileText> fileTexts;
    size_t workLeft;
    bool exhausted = false;
    // Room reused from line to line while macros are replaced.
    std::string expanded, lowercaseLine, replaced;
    std::vector<size_t> positions;
};

// Removes every block comment ("/*" up to the next "*/"; without a closing
// mark, to the end of the text), as if the first one were cut again and
// again until none is left.
std::string removeBlockComments (const std::string& text);
} // namespace quenvar
