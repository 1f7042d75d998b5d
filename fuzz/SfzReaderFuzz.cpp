// Hostile input for the SFZ reader, text and included files alike: no input
// may crash, hang (an include cycle must end) or take unbounded memory, and
// every definition it yields keeps the model's invariants.
//
// The input is cut at NUL bytes into up to four files, held in memory so
// that a run touches no disk: "main.sfz" (parsed), "a.sfzh", "sub/b.sfzh"
// and "sub/c.sfz" (reachable through "#include"). <curve> headers and the
// curves controllers name are read with the regions.
#include "banks/model/SfzCurves.h"
#include "banks/sfz/SfzReader.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace
{
const char* const fileNames[] = { "main.sfz", "a.sfzh", "sub/b.sfzh", "sub/c.sfz" };

// Preprocessing work allowed for an input: a few times its size, so that
// includes and macros still multiply the text and the limit still cuts off
// fan-out and growth, while an input that runs into the limit costs time in
// proportion to its size instead of the 4 MiB a bank may use; at that size
// the run managed about 1,500 inputs a second.
size_t workLimit (size_t inputSize)
{
    return 8 * inputSize + 4096;
}

void require (bool condition)
{
    if (! condition)
        std::abort();
}

// The input's pieces, found by the full path of the file each stands for.
// The paths are made once for the run and the pieces are views of the
// input, so that an input costs no path or map work of its own: the text a
// reader asks for is its only copy. A path is matched by its bytes, not as
// a juce::String: the harness's own comparisons would otherwise cost as
// much as a small input's parse.
class InputFiles : public quenvar::SfzFileSource
{
public:
    InputFiles()
    {
        const juce::File root ("/velmora-sfz-fuzz");
        for (size_t index = 0; index < std::size (fileNames); ++index)
        {
            files[index] = root.getChildFile (fileNames[index]);
            const auto& path = files[index].getFullPathName();
            paths[index] = std::string_view (path.toRawUTF8(), path.getNumBytesAsUTF8());
        }
    }

    const juce::File& mainFile() const { return files[0]; }

    // Cuts the input at NUL bytes into the files' texts.
    void cut (const uint8_t* data, size_t size)
    {
        size_t start = 0;
        for (size_t index = 0; index < std::size (fileNames); ++index)
        {
            const auto* found = start < size ? static_cast<const uint8_t*> (std::memchr (data + start, 0, size - start)) : nullptr;
            // The last file takes the rest, NUL bytes and all.
            const bool last = index + 1 == std::size (fileNames);
            const size_t end = (found != nullptr && ! last) ? (size_t) (found - data) : size;
            const size_t length = start < end ? end - start : 0;

            texts[index] = std::string_view (reinterpret_cast<const char*> (data) + (length > 0 ? start : 0), length);
            start = end + 1;
        }
    }

    void read (const juce::File& file, size_t maxBytes, std::string& bytes) override
    {
        bytes.clear();
        const auto index = indexOf (file);
        if (index < std::size (fileNames))
            bytes.assign (texts[index].substr (0, maxBytes < texts[index].size() ? maxBytes + 1 : texts[index].size()));
    }

private:
    // The main file is the reader's copy of files[0] and shares its text;
    // other paths are built by the reader and compared byte for byte.
    size_t indexOf (const juce::File& file) const
    {
        const char* path = file.getFullPathName().toRawUTF8();
        for (size_t index = 0; index < std::size (fileNames); ++index)
            if (path == paths[index].data())
                return index;
        const std::string_view wanted (path, std::strlen (path));
        for (size_t index = 0; index < std::size (fileNames); ++index)
            if (wanted == paths[index])
                return index;
        return std::size (fileNames);
    }

    std::array<juce::File, std::size (fileNames)> files;
    std::array<std::string_view, std::size (fileNames)> paths;
    std::array<std::string_view, std::size (fileNames)> texts;
};

void checkDefinition (const quenvar::SfzRegionDef& d)
{
    const auto& r = d.region;
    require (r.loKey <= r.hiKey && r.hiKey <= 127);
    require (r.loVel <= r.hiVel && r.hiVel <= 127);
    require (r.rootKey <= 127);
    require (r.release >= quenvar::minimumRelease);
    require (r.samples == nullptr && r.length == 0);
    require (r.exclusiveClass == 0);
    // On the path's bytes: juce::String's own tests walk it character by
    // character, which costs the run more than the check is worth.
    const auto* path = d.samplePath.toRawUTF8();
    require (path[0] == '/' && std::strchr (path, '\\') == nullptr);
    require (d.offset >= 0);
    require (d.loopMode == -1 || d.loopMode == 0 || d.loopMode == 1 || d.loopMode == 3);

    const auto& x = r.sfz();
    for (const auto key : { x.swLoKey, x.swHiKey, x.swLast, x.swDown, x.swUp, x.swPrevious, x.swDefault })
        require (key >= -1 && key <= 127);
    require (x.loChan >= 1 && x.hiChan <= 16 && x.seqLength >= 1 && x.seqPosition >= 1);
    require (std::isfinite (x.cutoff) && std::isfinite (x.ampVeltrack) && std::isfinite (x.filegDepth));
    for (const auto& [velocity, gain] : x.ampVelcurve)
        require (velocity <= 127 && gain >= 0.0f && gain <= 1.0f);
    require (x.count >= 0);
    for (const auto* shape : { &x.fileg, &x.pitcheg })
        require (shape->startLevel >= 0.0f && shape->startLevel <= 1.0f && shape->sustainLevel >= 0.0f && shape->sustainLevel <= 1.0f);

    // Whatever curve an amount names, every controller value reads finite.
    const auto& controllers = r.controllers();
    for (int i = 0; i < controllers.numControllerAmounts; ++i)
        for (const int value : { 0, 1, 64, 127 })
            require (std::isfinite (quenvar::sfzCurveAt (x, controllers.controllerAmounts[(size_t) i].curve, value)));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static InputFiles files;
    // Kept from input to input, so that a parse reuses the room the last
    // ones took instead of allocating its own.
    static quenvar::SfzParseWorkspace workspace;
    files.cut (data, size);

    for (const auto& definition : quenvar::parseSfzFile (files.mainFile(), files, workLimit (size), workspace))
        checkDefinition (definition);
    // An input frees what it allocated, or libFuzzer suspects a leak and
    // runs it again.
    workspace.clearRegions();

    return 0;
}
