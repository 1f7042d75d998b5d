#pragma once

#include "voice/Interpolation.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace quenvar::render
{
// What the command line asked for.
struct RenderOptions
{
    bool listOnly = false;
    bool verbose = false; // with --list: the opcodes each SFZ instrument uses that the player ignores
    juce::File bank;
    juce::File midiFile;
    juce::File output;

    std::optional<int> instrumentIndex;
    std::optional<juce::String> instrumentName;
    // One instrument for every channel, as program changes select it,
    // rather than a part per channel.
    bool oneInstrument = false;

    double sampleRate = 48000.0;
    int blockSize = 512;
    int bitsPerSample = 16; // 16, 24, or 32 for 32-bit float
    std::optional<double> tailSeconds;
    std::optional<int> polyphony; // voices sounding at once; the instrument's own number if unset
    Interpolation interpolation = Interpolation::linear;

    // Parameter ID to plain value, for the parameters given on the line.
    juce::StringPairArray parameterValues;
};

// Whether the file's channels play as parts, each its own instrument: unless
// asked for one instrument, by choice or by naming it.
bool playsParts (const RenderOptions& options);

// Parses argv. On failure returns false with a one-line English message.
bool parseRenderOptions (const juce::StringArray& args, RenderOptions& options, juce::String& error);

juce::String renderUsage();
} // namespace quenvar::render
