#pragma once

#include <juce_core/juce_core.h>

namespace quenvar::catalogue
{
// What the command line asked for.
struct CatalogueOptions
{
    juce::File bankFolder;
    juce::File outputFolder;
    juce::String baseAddress; // where the output folder will be served, without a trailing "/"
    juce::String id;          // empty: made from the bank folder's name
    juce::String version = "1";
};

// Parses argv. On failure returns false with a one-line English message.
bool parseCatalogueOptions (const juce::StringArray& args, CatalogueOptions& options, juce::String& error);

juce::String catalogueUsage();
} // namespace quenvar::catalogue
