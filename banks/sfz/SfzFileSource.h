#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <string>

namespace quenvar
{
// Where the SFZ preprocessor gets the bytes of the main file and of the
// files it includes. Banks are read from disk; tests and the fuzz target
// hand the reader texts held in memory, so that no file is written per
// input.
class SfzFileSource
{
public:
    virtual ~SfzFileSource() = default;

    // Replaces bytes with the file's first bytes, at most maxBytes + 1 of
    // them, so the caller can tell that a file is larger than it may
    // handle. A missing or unreadable file gives nothing. bytes keeps its
    // room, so that a reader reading many texts allocates for few of them.
    virtual void read (const juce::File& file, size_t maxBytes, std::string& bytes) = 0;
};

// Reads regular files from disk. A device or a pipe named in an include
// could block or never end, so only regular files are read.
class SfzDiskFiles : public SfzFileSource
{
public:
    void read (const juce::File& file, size_t maxBytes, std::string& bytes) override;
};

// Texts kept by full path name; a path not added reads as missing.
class SfzMemoryFiles : public SfzFileSource
{
public:
    void add (const juce::File& file, std::string bytes);

    void read (const juce::File& file, size_t maxBytes, std::string& bytes) override;

private:
    std::map<juce::String, std::string> files;
};
} // namespace quenvar
