#pragma once

#include "banks/sfz/SfzFileSource.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quenvar
{
// First stage of the SFZ reader: turns a .sfz file and the files it includes
// into one plain text with comments removed, "#define" lines taken out and
// macros replaced. One preprocessor serves one parse: its macro map is shared
// by the main file and every file it includes, so a macro defined in an
// included file is visible after the "#include" line. Files are read
// through the given source, which must outlive the parse. A preprocessor
// restarted for the next parse keeps the room its texts and lines took, so
// that a caller parsing many texts (the fuzz target) allocates little.
class SfzPreprocessor
{
public:
    // workLimit is maximumWork for banks; the fuzz target gives a smaller
    // one, so that inputs which merely run into the limit stay quick while
    // the limit's handling is still exercised.
    explicit SfzPreprocessor (SfzFileSource& source, size_t workLimit = maximumWork) :
        files (&source), workLeft (workLimit)
    {
    }

    // Without a source until restarted with one.
    SfzPreprocessor() = default;

    // Starts another parse: forgets the macros and the texts read, keeping
    // their room.
    void restart (SfzFileSource& source, size_t workLimit = maximumWork);

    // Ends a parse: lets go of what it made beyond room (the macros, the
    // files' names), so that a parse frees what it allocated. The fuzzer
    // takes a parse that leaves more allocated than it found for a leak and
    // runs it again.
    void finish();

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

    // The main file's preprocessed text, in place of output's contents.
    void preprocess (const juce::File& file, std::string& output);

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
        // Where the names its include lines give are looked for; found
        // when the first of them is, since most files include nothing.
        juce::File folder;
        bool folderKnown = false;
        std::string text;
        std::vector<Line> lines;
        size_t cost = 0;
        // The files its include lines name, by the name they give (a view
        // of text). A file names few, so a list beats a tree.
        std::vector<std::pair<std::string_view, FileText*>> includes;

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
    SfzFileSource* files = nullptr;
    std::map<std::string, Macro, CaseInsensitiveLess> defines;
    // A file included many times is read once per parse. The first
    // numFileTexts are this parse's; the rest wait for reuse. A parse
    // reads few files, so they are looked for one after the other.
    std::vector<std::unique_ptr<FileText>> fileTexts;
    size_t numFileTexts = 0;
    size_t workLeft = maximumWork;
    bool exhausted = false;
    // Room reused from line to line while macros are replaced, and from
    // file to file while texts are decoded and block comments cut.
    std::string expanded, lowercaseLine, replaced, scratch;
    std::vector<size_t> positions;
};

// Removes every block comment ("/*" up to the next "*/"; without a closing
// mark, to the end of the text), as if the first one were cut again and
// again until none is left. The text without them replaces result's
// contents.
void removeBlockComments (const std::string& text, std::string& result);
} // namespace quenvar
