#pragma once

#include "banks/model/SfzRegionDef.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace quenvar::test
{
// A temporary folder for SFZ texts, removed with the fixture. Files are
// written byte for byte (line ends and all), so tests control exactly what
// the reader sees.
class SfzFixture
{
public:
    SfzFixture();
    ~SfzFixture();

    juce::File folder() const { return root; }

    // Writes text to a path below the folder, creating subfolders; returns
    // the file.
    juce::File write (const juce::String& relativePath, const juce::String& text) const;

    // Writes text as "main.sfz" (or the given path) and parses it.
    std::vector<SfzRegionDef> parse (const juce::String& text, const juce::String& relativePath = "main.sfz") const;

private:
    juce::File root;

    JUCE_DECLARE_NON_COPYABLE (SfzFixture)
};
} // namespace quenvar::test
