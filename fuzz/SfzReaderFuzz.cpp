// Hostile input for the SFZ reader, text and included files alike: no input
// may crash, hang (an include cycle must end) or take unbounded memory, and
// every definition it yields keeps the model's invariants.
//
// The input is cut at NUL bytes into up to four files, written into a
// temporary folder before each run: "main.sfz" (parsed), "a.sfzh",
// "sub/b.sfzh" and "sub/c.sfz" (reachable through "#include").
#include "banks/SfzReader.h"

#include <cstdlib>
#include <cstring>

namespace
{
const char* const fileNames[] = { "main.sfz", "a.sfzh", "sub/b.sfzh", "sub/c.sfz" };

void require (bool condition)
{
    if (! condition)
        std::abort();
}

// One folder per fuzzing process, removed when it ends.
struct FuzzFolder
{
    FuzzFolder()
    {
        root.createDirectory();
        root.getChildFile ("sub").createDirectory();
    }

    ~FuzzFolder() { root.deleteRecursively(); }

    juce::File root = juce::File::createTempFile ("velmora-sfz-fuzz");
};

const juce::File& writeFiles (const uint8_t* data, size_t size)
{
    static FuzzFolder folder;

    size_t start = 0;
    for (size_t index = 0; index < std::size (fileNames); ++index)
    {
        const auto* found = start < size ? static_cast<const uint8_t*> (std::memchr (data + start, 0, size - start)) : nullptr;
        // The last file takes the rest, NUL bytes and all.
        const bool last = index + 1 == std::size (fileNames);
        const size_t end = (found != nullptr && ! last) ? (size_t) (found - data) : size;
        const size_t length = start < end ? end - start : 0;

        folder.root.getChildFile (fileNames[index]).replaceWithData (length > 0 ? data + start : nullptr, length);
        start = end + 1;
    }
    return folder.root;
}

void checkDefinition (const quenvar::SfzRegionDef& d)
{
    const auto& r = d.region;
    require (r.loKey <= r.hiKey && r.hiKey <= 127);
    require (r.loVel <= r.hiVel && r.hiVel <= 127);
    require (r.rootKey <= 127);
    require (r.release >= quenvar::minimumRelease);
    require (r.samples == nullptr && r.length == 0);
    require (r.exclusiveClass == 0);
    require (d.samplePath.startsWithChar ('/') && ! d.samplePath.containsChar ('\\'));
    require (d.offset >= 0);
    require (d.loopMode == -1 || d.loopMode == 0 || d.loopMode == 1 || d.loopMode == 3);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto& folder = writeFiles (data, size);

    for (const auto& definition : quenvar::parseSfzFile (folder.getChildFile (fileNames[0])))
        checkDefinition (definition);

    return 0;
}
