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

    // The file's first bytes, at most maxBytes + 1 of them, so the caller
    // can tell that a file is larger than it may handle. A missing or
    // unreadable file gives nothing.
    virtual std::string read (const juce::File& file, size_t maxBytes) = 0;
};

// Reads regular files from disk. A device or a pipe named in an include
// could block or never end, so only regular files are read.
class SfzDiskFiles : public SfzFileSource
{
public:
    std::string read (const juce::File& file, size_t maxBytes) override;
};

// Texts kept by full path name; a path not added reads as missing.
class SfzMemoryFiles : public SfzFileSource
{
public:
    void add (const juce::File& file, std::string bytes);

    std::string read (const juce::File& file, size_t maxBytes) override;

private:
    std::map<juce::String, std::string> files;
};
} // namespace quenvar
